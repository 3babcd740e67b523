/*
 * Builds a grid of radio buttons whose position in the list is also their id in the button group.
 * The remembered selection is itemIndex_: clicks change it through the group's signal and code
 * through SetItemIndex, and either way ItemIndexChanged goes out only when the index differs.
 * Adding an item or setting the columns lays the grid out again.
 */
#include "platform/RadioGroup.h"

#include "platform/Cp1252.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>

TRadioGroup::TRadioGroup(QWidget* parent)
    : QGroupBox(parent)
    , group_(new QButtonGroup(this))
    , layout_(new QGridLayout(this))
{
    group_->setExclusive(true);
    // Qt sends idClicked for clicks and not for setChecked, so SetItemIndex does not come back
    // through here. A click on the item already selected sends Clicked alone.
    connect(group_, &QButtonGroup::idClicked, this, [this](int id) {
        if (id != itemIndex_) {
            itemIndex_ = id;
            Q_EMIT ItemIndexChanged(id);
        }
        Q_EMIT Clicked(id);
    });
}

void TRadioGroup::SetItems(const std::vector<std::string>& items)
{
    Clear();
    for (const std::string& item : items)
        AddItem(item);
}

TRadioGroup::~TRadioGroup() = default;

int TRadioGroup::AddItem(const std::string& text)
{
    auto* button = buttons_.emplace_back(std::make_unique<QRadioButton>(AnsiToQString(text), this)).get();
    const int index = Count() - 1;
    group_->addButton(button, index);
    Arrange();
    return index;
}

void TRadioGroup::Clear()
{
    // Noted before the index is reset, so that clearing a group without a selection sends no
    // signal.
    const bool hadSelection = itemIndex_ >= 0;
    for (const auto& button : buttons_)
        group_->removeButton(button.get());
    buttons_.clear();
    itemIndex_ = -1;
    if (hadSelection)
        Q_EMIT ItemIndexChanged(-1);
}

std::string TRadioGroup::ItemText(int index) const
{
    QRadioButton* button = Button(index);
    return button ? QStringToAnsi(button->text()) : std::string();
}

void TRadioGroup::SetItemText(int index, const std::string& text)
{
    if (QRadioButton* button = Button(index))
        button->setText(AnsiToQString(text));
}

QRadioButton* TRadioGroup::Button(int index) const
{
    if (index < 0 || index >= Count())
        return nullptr;
    return buttons_[static_cast<std::size_t>(index)].get();
}

int TRadioGroup::ItemIndex() const
{
    return itemIndex_;
}

void TRadioGroup::SetItemIndex(int index)
{
    // An index out of range clears the selection.
    if (index < -1 || index >= Count())
        index = -1;
    if (index == itemIndex_)
        return;
    if (index >= 0) {
        buttons_[static_cast<std::size_t>(index)]->setChecked(true);
    } else {
        // An exclusive group keeps one button checked; lift that to clear it.
        group_->setExclusive(false);
        for (const auto& button : buttons_)
            button->setChecked(false);
        group_->setExclusive(true);
    }
    itemIndex_ = index;
    Q_EMIT ItemIndexChanged(index);
}

void TRadioGroup::SetColumns(int columns)
{
    columns_ = columns < 1 ? 1 : columns;
    Arrange();
}

void TRadioGroup::Arrange()
{
    for (const auto& button : buttons_)
        layout_->removeWidget(button.get());
    const int count = Count();
    // Rounded up: 7 items in 3 columns make 3 rows, and item 4 stands in row 1 of column 1,
    // counted from 0.
    const int rows = (count + columns_ - 1) / columns_;
    for (int i = 0; i < count; ++i)
        layout_->addWidget(buttons_[static_cast<std::size_t>(i)].get(), rows ? i % rows : 0, rows ? i / rows : 0);
}
