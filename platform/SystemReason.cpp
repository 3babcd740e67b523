/*
 * Turns an errno number into a 1252 message in German or English. SystemReasonText does the
 * choosing: German comes from a fixed table with the English text as fallback, English from the C
 * library. The language is asked for through a query function installed at run time, so it can
 * change between calls.
 */
#include "platform/SystemReason.h"

#include "platform/Cp1252.h"
#include "platform/Numbers.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <locale.h>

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
    // The literal is split because a hex escape takes in all hex digits that follow, and the f's
    // of the next word are such digits.
    case ENFILE: return "Zu viele ge\xF6" "ffnete Dateien";
    case ENOMEM: return "Nicht gen\xFCgend Arbeitsspeicher";
    case EINVAL: return "Ung\xFCltiges Argument";
    default: return nullptr;
    }
}

// The system's English message: the "C" locale's, made once and kept for
// the life of the program, so that neither LANG nor LC_MESSAGES changes it.
std::string EnglishReason(int code)
{
    // The static is initialised once, even with several threads calling. If the locale cannot be
    // made, strerrordesc_np supplies the untranslated description instead.
    static const locale_t english = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    const char* text = english ? ::strerror_l(code, english) : ::strerrordesc_np(code);
    return Utf8ToAnsi(text ? text : "") + "\r\n";
}

std::atomic<bool (*)()> g_germanQuery {nullptr};

} // namespace

std::string SystemReasonText(int code, bool german)
{
    // Zero means no error and gets an empty text, as do negative and unknown numbers.
    if (code <= 0 || ::strerrorname_np(code) == nullptr)
        return {};
    if (!german)
        return EnglishReason(code);
    if (const char* text = GermanReason(code))
        return std::string(text) + "\r\n";
    // A rare reason the table lacks: its number and the system's own words.
    return "Systemfehler " + IntToStr(code) + ": " + EnglishReason(code);
}

std::string SystemReasonPhrase(int code)
{
    return SystemReasonPhrase(code, GermanInterface());
}

std::string SystemReasonPhrase(int code, bool german)
{
    std::string text = SystemReasonText(code, german);
    // Strips the line end that SystemReasonText adds, so the phrase can stand inside a sentence;
    // an empty text stays empty.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

void SetGermanInterfaceQuery(bool (*query)())
{
    g_germanQuery = query;
}

bool GermanInterface()
{
    // Loaded once, so the pointer tested is the one called even if another thread replaces it.
    // Until a query is set the answer is false, which means English.
    bool (*query)() = g_germanQuery.load();
    return query && query();
}

std::string InterfaceText(const std::string& german, const std::string& english)
{
    return GermanInterface() ? german : english;
}
