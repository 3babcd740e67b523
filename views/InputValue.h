#pragma once
// The small editor of one value: a caption label with a combo box below it,
// placed into a parent control at run time. The combo box offers choices
// (options, a range written as minimum, a word and maximum, or plain values)
// and takes typed text; the entry is read as an integer, a real number or
// text and checked against the range, an error marked in red with a message
// in the label.
//
// Device setup binds one to each shown parameter (through InputValueSource,
// which the parameter implements); other pages build them from text ids or
// list texts. The creator owns and deletes it; an editor made by one of the
// Create functions deletes its two controls with itself.
#include "platform/StringList.h"
#include "views/OwnedChild.h"

#include <string>

#include <QComboBox>
#include <QLabel>

class QObject;
class QWidget;

// What the editor needs of a parameter.
class InputValueSource {
public:
    virtual ~InputValueSource() = default;
    virtual std::string EditorCaption() const = 0;
    // The option items, and the integer an item stands for when it has one.
    virtual const TStringList& EditorItems() const = 0;
    virtual bool EditorItemValue(int index, int& value) const = 0;
    // An item's value is its position (a plain list).
    virtual bool EditorItemsArePositions() const = 0;
    // A decimal parameter whose three items are a range.
    virtual bool EditorHasRange() const = 0;
    // The text shown for the current value and for the default.
    virtual std::string EditorValueText() = 0;
    virtual std::string EditorDefaultText() = 0;
    virtual bool EditorEnabled() const = 0;
};

class CInputValue {
public:
    static CInputValue* CreateForPara(QWidget* parent, int left, int top, int width, InputValueSource& para);
    static CInputValue* CreateWithListId(QWidget* parent, int left, int top, int width, int captionId, int listId,
                                         const std::string& valueText);
    static CInputValue* CreateWithList(QWidget* parent, int left, int top, int width, int captionId,
                                       const std::string& list, const std::string& valueText);
    ~CInputValue();
    CInputValue(const CInputValue&) = delete;
    CInputValue& operator=(const CInputValue&) = delete;

    void BindToPara(QLabel* label, QComboBox* combo, InputValueSource& para);
    // listId 0: list is the list text itself; else the list of that text id.
    void SetCaptionAndItems(int captionId, int listId, const std::string& list, const std::string& valueText);
    void SetRange(double min, double max);
    // Esc, and Enter in the simple style, hide a valid editor; any other key
    // brings it to the front. False without a combo box.
    bool SetKeyHandler(bool on);
    bool GetInt(int& value) const;
    bool GetFloat(double& value) const;
    void GetString(std::string& text) const;
    // Validates the entry; an error turns label and combo box red with its
    // message in the label. True when the entry is valid.
    bool CheckValue();
    // CheckValue, and a number not below lowest (the value of another
    // entry this one must not fall under).
    bool CheckNotBelow(double lowest);
    // CheckValue, and for a list of items a text that names none of them
    // refused as well (CheckValue lets such a text stand where a row may
    // take a new name).
    bool CheckItemNamed();
    // Whether the combo box is marked red.
    bool IsRed() const;

    // The editor deletes its controls.
    bool Owner = false;
    // Max = Min = 0: no range, the entry must be an item; -1: free text.
    double Max = 0;
    double Min = 0;
    std::string ValueText;
    std::string CaptionText;
    QLabel* Label = nullptr;
    QComboBox* Combo = nullptr;
    int Bottom = 0;
    // The items stand for their positions.
    bool ItemsArePositions = false;
    // The simple style: the combo box serves as an edit field, and Enter
    // ends the entry (hides it, with the key handler) as Esc does.
    bool SimpleStyle = false;

private:
    CInputValue() = default;
    static CInputValue* Create(QWidget* parent, int left, int top, int width);
    void Mark(bool red, const std::string& message);
    // Goes with the editor whose state it reads.
    OwnedChild<QObject> keyFilter_;
    // The controls the Create functions made; a parent deleted first takes
    // them with it.
    OwnedChild<QLabel> ownLabel_;
    OwnedChild<QComboBox> ownCombo_;
};
