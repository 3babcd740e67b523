#include "platform/Controls.h"

#include <QComboBox>
#include <QPlainTextEdit>

QPlainTextEdit* NewMemo(QWidget* parent, const char* name, int textId)
{
    auto* memo = NewControl<QPlainTextEdit>(parent, name, textId);
    memo->setTabChangesFocus(true);
    return memo;
}

void MakeTypedEntry(QComboBox* combo)
{
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    // The box's own completer puts an item's rest behind the letters typed,
    // and Tab or leaving takes it; offered in a list of its own, that list
    // would take the next click elsewhere (on "OK") to close itself.
    combo->setCompleter(nullptr);
}
