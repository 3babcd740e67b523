/*
 * Turns failures into sentences for the user and builds the status text of a file step. An error
 * number goes through one switch that yields the reason; the full message puts a lead before it,
 * and the exception path maps what it caught onto the same switch, so both word a failure alike.
 * Nothing is kept between calls.
 */
#include "data/ReadFailure.h"

#include "data/DataServices.h"
#include "modules/TextLookup.h"
#include "platform/Errors.h"
#include "platform/Files.h"
#include "platform/Numbers.h"
#include "platform/SystemInfo.h"
#include "platform/SystemReason.h"

#include <cerrno>
#include <new>

namespace {

// "lese Daten" / "reading data".
constexpr int kReadingDataTextId = 2009;

} // namespace
std::string FileFailureText(int error, bool creating)
{
    const std::string lead = creating ? InterfaceText("Die Datei kann nicht angelegt werden: ", "The file cannot be made: ")
                                      : InterfaceText("Die Datei kann nicht gelesen werden: ", "The file cannot be read: ");
    // No reason known.
    if (error == 0)
        return lead.substr(0, lead.size() - 2) + ".";
    return lead + FileFailureReason(error);
}

std::string FileFailureReason(int error)
{
    switch (error) {
    case 0:
        return InterfaceText("Der Grund ist nicht bekannt.", "The reason is not known.");
    case EISDIR:
        return InterfaceText("Unter ihrem Namen steht ein Ordner.", "A folder stands under its name.");
    case EINVAL:
        // What the reader refuses to open: it would block or never end.
        return InterfaceText("Sie ist keine gew\xF6hnliche Datei, sondern z. B. eine Pipe oder ein Ger\xE4t.",
                        "It is no ordinary file but a pipe or a device, for instance.");
    case EACCES:
    case EPERM:
        return InterfaceText("Die Berechtigung dazu fehlt.", "Permission is missing.");
    case ENOENT:
    case ENOTDIR:
        return InterfaceText("Sie oder ihr Ordner ist nicht (mehr) da.", "It or its folder is not there (any more).");
    case ENOMEM:
        // A \x escape swallows every hex digit after it; here a space, r and g end the three
        // escapes. Before a letter from a to f the literal would have to be split.
        return InterfaceText("Sie ist zu gro\xDF f\xFCr den verf\xFCgbaren Arbeitsspeicher.",
                        "It is too large for the memory available.");
    case ENOSPC:
    case EDQUOT:
        return InterfaceText("Der Datentr\xE4ger ist voll.", "The disk is full.");
    case EROFS:
        return InterfaceText("Der Datentr\xE4ger ist schreibgesch\xFCtzt.", "The disk is write-protected.");
    case EIO:
        return InterfaceText("Der Datentr\xE4ger meldet einen Ein-/Ausgabefehler.", "The disk reports an input/output error.");
    default: {
        // Any other: the system's number, and its own text beside it.
        std::string system = SystemErrorText(static_cast<unsigned>(error));
        // The text ends the sentence, so trailing line breaks go: "text\r\n" becomes "text". The
        // empty test comes first because back() needs a character.
        while (!system.empty() && (system.back() == '\n' || system.back() == '\r'))
            system.pop_back();
        // Error 24 gives "reports error 24: " and the system's text, or "reports error 24." when
        // that is empty.
        return InterfaceText("Das Betriebssystem meldet den Fehler ", "The operating system reports error ")
               + IntToStr(error) + (system.empty() ? "." : ": " + system);
    }
    }
}

std::string CaughtFailureReason()
{
    try {
        // Rethrows the exception being handled so that its type can be sorted here; with none
        // active, this ends the program through std::terminate.
        throw;
    } catch (const std::bad_alloc&) {
        return FileFailureReason(ENOMEM);
    } catch (const EUserReason& e) {
        return e.what();
    } catch (...) {
        return FileFailureReason(0);
    }
}

std::string ReadingStepText(const std::string& path)
{
    return ExtractFileName(path) + " - " + GetText(kReadingDataTextId);
}

std::string SavingStepText(const std::string& path)
{
    // The text table has no line for it.
    return ExtractFileName(path) + " - " + InterfaceText("speichere Daten", "saving data");
}
