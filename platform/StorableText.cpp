#include "platform/StorableText.h"

#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/SystemReason.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

namespace {

QString TypedText(const QWidget* input)
{
    if (auto* edit = qobject_cast<const QLineEdit*>(input))
        return edit->text();
    if (auto* box = qobject_cast<const QComboBox*>(input))
        return box->currentText();
    if (auto* memo = qobject_cast<const QPlainTextEdit*>(input))
        return memo->toPlainText();
    if (auto* rich = qobject_cast<const QTextEdit*>(input))
        return rich->toPlainText();
    return {};
}

void TellNotStorable(const QString& characters)
{
    // The characters travel in the file-name form, which the message shows
    // as they are.
    const std::string lead = GermanInterface()
        ? "Die Eingabe wurde nicht \xFC" "bernommen: die Dateien des Programms k\xF6nnen diese Zeichen nicht speichern:"
        : "The input was not taken: the program's files cannot store these characters:";
    MessageBox(lead + "\r\n" + QStringToFileName(characters), GermanInterface() ? "Warnung" : "warning",
               MsgButtons::Ok, MsgIcon::Warning);
}

} // namespace

bool TextStorable(const QString& typed)
{
    const QString beyond = CharactersBeyondCp1252(typed);
    if (beyond.isEmpty())
        return true;
    TellNotStorable(beyond);
    return false;
}

bool InputsStorable(std::initializer_list<QWidget*> inputs)
{
    for (QWidget* input : inputs) {
        if (!input)
            continue;
        if (!TextStorable(TypedText(input))) {
            input->setFocus();
            return false;
        }
    }
    return true;
}
