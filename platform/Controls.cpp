#include "platform/Controls.h"

#include <QPlainTextEdit>

QPlainTextEdit* NewMemo(QWidget* parent, const char* name, int textId)
{
    auto* memo = NewControl<QPlainTextEdit>(parent, name, textId);
    memo->setTabChangesFocus(true);
    return memo;
}
