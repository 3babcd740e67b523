#include "reports/SystemReason.h"

#include "app/Optionen.h"
#include "platform/Numbers.h"
#include "platform/SystemInfo.h"

#include <cerrno>

namespace {

// German texts of the reasons a file or folder call meets in practice.
const char* GermanReason(int code)
{
    switch (code) {
    case ENOSPC: return "Auf dem Datentr\xE4ger ist kein Speicherplatz mehr frei";
    case EDQUOT: return "Das Speicherkontingent auf dem Datentr\xE4ger ist ersch\xF6pft";
    case EACCES: return "Zugriff verweigert";
    case EPERM: return "Die Aktion ist nicht erlaubt";
    case ENOENT: return "Die Datei oder das Verzeichnis ist nicht vorhanden";
    case EEXIST: return "Die Datei oder das Verzeichnis ist bereits vorhanden";
    case EISDIR: return "Es ist ein Verzeichnis";
    case ENOTDIR: return "Es ist kein Verzeichnis";
    case ENOTEMPTY: return "Das Verzeichnis ist nicht leer";
    case EROFS: return "Der Datentr\xE4ger ist schreibgesch\xFCtzt";
    case EIO: return "Ein-/Ausgabefehler";
    case EXDEV: return "Das Ziel liegt auf einem anderen Datentr\xE4ger";
    case ENAMETOOLONG: return "Der Name ist zu lang";
    case EFBIG: return "Die Datei ist zu gro\xDF";
    case EBUSY: return "Die Datei oder das Verzeichnis wird gerade benutzt";
    case ETXTBSY: return "Die Datei wird gerade benutzt";
    case ELOOP: return "Zu viele Ebenen symbolischer Verkn\xFCpfungen";
    case EMFILE:
    case ENFILE: return "Zu viele ge\xF6" "ffnete Dateien";
    case ENOMEM: return "Nicht gen\xFCgend Arbeitsspeicher";
    case EINVAL: return "Ung\xFCltiges Argument";
    default: return nullptr;
    }
}

} // namespace

std::string SystemReasonText(int code, bool german)
{
    if (code == 0)
        return {};
    if (!german)
        return SystemErrorText(static_cast<unsigned>(code));
    const char* text = GermanReason(code);
    return std::string(text ? text : "Systemfehler " + IntToStr(code)) + "\r\n";
}

std::string LanguageText(const char* german, const char* english)
{
    return Optionen && Optionen->Language == CTexts::German ? german : english;
}

std::string ReasonLine()
{
    const std::string reason =
        SystemReasonText(GetLastOSError(), Optionen && Optionen->Language == CTexts::German);
    return reason.empty() ? reason : "\r\n" + reason;
}
