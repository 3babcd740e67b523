#pragma once
// A radio group: a group box with a caption and a column of radio buttons
// built from a list of item texts, of which at most one is selected. Items
// are laid out in as many columns as set, filled top to bottom.
#include <QGroupBox>

#include <memory>
#include <string>
#include <vector>

class QButtonGroup;
class QGridLayout;
class QRadioButton;

class TRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    explicit TRadioGroup(QWidget* parent = nullptr);
    ~TRadioGroup() override;

    int Count() const { return static_cast<int>(buttons_.size()); }
    void SetItems(const std::vector<std::string>& items);
    int AddItem(const std::string& text);
    void Clear();
    std::string ItemText(int index) const;
    void SetItemText(int index, const std::string& text);
    QRadioButton* Button(int index) const;

    // The selected item, -1 for none.
    int ItemIndex() const;
    void SetItemIndex(int index);

    int Columns() const { return columns_; }
    void SetColumns(int columns);

Q_SIGNALS:
    // A user's click on an item (also QAbstractButton::click()).
    void Clicked(int index);
    // Every change of the selection, by the user or by SetItemIndex.
    void ItemIndexChanged(int index);

private:
    void Arrange();

    QButtonGroup* group_;
    QGridLayout* layout_;
    // The buttons are children of the box too; the list frees them first,
    // and Clear frees them at once.
    std::vector<std::unique_ptr<QRadioButton>> buttons_;
    int columns_ = 1;
    int itemIndex_ = -1;
};
