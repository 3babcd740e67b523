#pragma once
// The join dialog: joins several measurement fields of one project file into
// one new field, which is added to the same project file (and saved there).
//
// The user checks the fields in the list (the first checked is the base;
// fields that do not fit it leave the list with a message), places them on
// the placement image with the mouse or the keys, turns them, picks the
// corner that becomes the new field's origin and creates the joined field,
// whose name is asked in the prompt box. The joining itself is CMessfeldJoin
// (data/MessfeldJoin.h); this form shows it and forwards the user's input.
//
// The project tree opens it for the selected project file:
//
//   if (JoinFieldsOfProject(*project, mainForm, lengthUnit)) ... re-list the project
#include "data/MessfeldJoin.h"

#include "platform/FormDialog.h"
#include <QImage>

#include <string>

class CQelDatei;
class QGroupBox;
class QLabel;
class QListWidget;
class QPainter;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QScrollArea;
class TControlBox;

// Opens the join dialog modally for the fields of project. lengthUnit is the
// setting dimfactor100mym (10 mm, 100 cm, 254 inch, 10000 m) in which the
// dialog shows lengths. True when a joined field was added to the project
// and the project file was saved; false when the user aborted.
bool JoinFieldsOfProject(CQelDatei& project, QWidget* owner = nullptr, int lengthUnit = 100);

class TJoinMessfeldForm : public TFormDialog {
public:
    static constexpr int ClientWidth = 800;
    static constexpr int ClientHeight = 600;

    TJoinMessfeldForm(QWidget* owner, CQelDatei* project, int lengthUnit = 100);
    ~TJoinMessfeldForm() override;

    // Handlers. index: the row of the field list.
    void SourceFields_CheckListBoxClickCheck(int index);
    void SourceFields_CheckListBoxClick(int index);
    void Button_TurnItemClick();
    // Joins, asks the name and adds the field to the project. Stays open
    // with a message when the field cannot be added or the file cannot be
    // saved; closes with OK otherwise. Where another program changed one of
    // the joined fields in the file meanwhile, it writes nothing, says so
    // (the project's LastRefusal says ChangedTooOnDisk) and closes without a
    // field; the project then holds what the file holds.
    void Button_CreateJoinFieldClick();
    void JoinFieldImageMouseDown(Qt::MouseButton button, int x, int y);
    void JoinFieldImageMouseMove(int x, int y);
    void JoinFieldImageMouseUp(Qt::MouseButton button, int x, int y);
    // A key on the placement image: the arrows move the selected field by
    // ten cells, with Ctrl by one; Space (Shift+Space) selects the next
    // (previous) checked field; Enter steps to the next pair of corners
    // whose distance is shown, as a click on the field does. False for keys
    // the image leaves to the dialog (Tab, Escape, ...).
    bool JoinFieldImageKey(int key, Qt::KeyboardModifiers modifiers);

    void RedrawJoinImage();
    void UpdateResultSize();
    void ShowCornerDistance(QPainter& canvas, const MFJoinItem& previous, const MFJoinItem& selected);
    void DrawScaleLegend(QPainter& canvas);

    // The origin corner the radio buttons choose (JoinCorner).
    int Corner() const;
    // The placement image as last drawn.
    const QImage& Image() const { return Bitmap; }
    // Ignored while the dialog joins or waits for an answer.
    void reject() override;

    QPlainTextEdit* MFJoin_Memo;
    QGroupBox* GroupBox1;
    QListWidget* SourceFields_CheckListBox;
    QLabel* Label_Ausdehnung1;
    QLabel* Label_Size_Item;
    QPushButton* Button_TurnItem;
    QLabel* Label_Ausdehnung2;
    QLabel* Label_Size_Result;
    QLabel* Label1;
    QRadioButton* RB_lo_Orientation;
    QRadioButton* RB_ro_Orientation;
    QRadioButton* RB_lu_Orientation;
    QRadioButton* RB_ru_Orientation;
    QPushButton* Button_CreateJoinField;
    QPushButton* Button_Abort;
    QGroupBox* GroupBox2;
    QScrollArea* Image_ScrollBox;
    QWidget* JoinFieldImage;

    CMessfeldJoin Join;
    CQelDatei* Project;
    // The joined field while it is being made; after OK the field added
    // (the project owns it).
    CMessfeld* ResultField = nullptr;
    int LengthUnit;
    // The placement image; only the part the scroll box shows is drawn.
    QImage Bitmap;
    QImage DragBackground;
    // The part of the image DragBackground holds.
    QRect DragArea;
    int ScrollX = 0;
    int ScrollY = 0;

private:
    // The part of the image the scroll box shows.
    QRect VisibleImageRect() const;
    void DrawJoinImage();
    bool redrawing_ = false;
    bool redrawAgain_ = false;
    // The list shows the entries of the join (texts, checks, selection)
    // without calling the handlers.
    void SyncList();
    QColor Background() const;
    void ScrollSelectedIntoView();
    void ShowPrompt(const JoinMessage& message);
    std::string AskName();
    TControlBox* PromptBox();
    int WaitPrompt(TControlBox* box);
    std::string Suffix() const;

    bool busy_ = false;
    TControlBox* ownBox_ = nullptr;
};
