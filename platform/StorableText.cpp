/*
 * Guards the way from typed Unicode text to stored 1252 text. The taking functions ask
 * CharactersBeyondCp1252 first and convert with QStringToAnsi only when it finds nothing, so a
 * refusal leaves the target as it was. The two functions for inputs kept at every change remove
 * the characters instead of refusing.
 */
#include "platform/StorableText.h"

#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/StringList.h"
#include "platform/SystemReason.h"
#include "platform/WidgetText.h"

#include <QLineEdit>
#include <QList>
#include <QPlainTextEdit>
#include <QWidget>

namespace {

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

// text without each of the characters of refused.
QString WithoutCharacters(const QString& text, const QString& refused)
{
    // The comparison runs over whole code points, so a character that QString holds as two
    // surrogates is kept or dropped as one.
    const QList<uint> points = refused.toUcs4();
    QList<uint> kept;
    for (uint point : text.toUcs4())
        if (!points.contains(point))
            kept.append(point);
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(kept.constData()), kept.size());
}

void FocusRefused(QWidget* input)
{
    if (input)
        input->setFocus(Qt::OtherFocusReason);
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

bool TakeTypedText(const QString& typed, std::string& text)
{
    if (!TextStorable(typed))
        return false;
    // Every character has its 1252 byte: the conversion loses nothing.
    text = QStringToAnsi(typed);
    return true;
}

bool TakeText(QWidget* input, std::string& text)
{
    if (TakeTypedText(ControlText(input), text))
        return true;
    FocusRefused(input);
    return false;
}

bool TakeLines(QPlainTextEdit* memo, TStringList& lines)
{
    const QString typed = memo->toPlainText();
    if (!TextStorable(typed)) {
        FocusRefused(memo);
        return false;
    }
    // The old lines go only after the check has passed; a refused memo leaves them in place.
    lines.Clear();
    // Splitting an empty text would give one empty line; an empty memo is to give no lines.
    if (typed.isEmpty())
        return true;
    for (const QString& line : typed.split(QLatin1Char('\n')))
        lines.Add(QStringToAnsi(line));
    return true;
}

bool TakeTexts(std::initializer_list<TextTake> takes)
{
    // The first pass only checks and the second only writes, so a refusal at the third input
    // cannot leave the first two targets changed. Entries with a null Input are passed over in
    // both.
    for (const TextTake& take : takes) {
        if (take.Input && !TextStorable(ControlText(take.Input))) {
            FocusRefused(take.Input);
            return false;
        }
    }
    for (const TextTake& take : takes) {
        if (take.Input)
            *take.Text = QStringToAnsi(ControlText(take.Input));
    }
    return true;
}

bool DropUnstorableCharacters(QString& typed)
{
    const QString beyond = CharactersBeyondCp1252(typed);
    if (beyond.isEmpty())
        return false;
    // typed is already clean when the message comes up.
    typed = WithoutCharacters(typed, beyond);
    TellNotStorable(beyond);
    return true;
}

std::string TakeTypedChange(QLineEdit* edit)
{
    const QString typed = edit->text();
    const QString beyond = CharactersBeyondCp1252(typed);
    if (!beyond.isEmpty()) {
        // The new cursor is the length of what remains to its left: with "a→b" and the cursor
        // behind the arrow, "a→" shrinks to "a" and the cursor goes to 1. It is worked out before
        // setText, which moves the cursor.
        const qsizetype cursor = WithoutCharacters(typed.left(edit->cursorPosition()), beyond).size();
        edit->setText(WithoutCharacters(typed, beyond));
        edit->setCursorPosition(static_cast<int>(cursor));
        TellNotStorable(beyond);
    }
    // The edit is read again because typed still holds the characters taken out.
    return QStringToAnsi(edit->text());
}
