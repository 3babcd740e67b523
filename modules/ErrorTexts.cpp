/*
 * Turns integer error codes into text by a linear search of one constant table and sets a caller's
 * prefix in front. ErrorTextOf does the search and answers a code it does not find with a null
 * pointer; GetErrorText builds on it and turns that null into the bare prefix. GetWinErrorText
 * goes past the table to the operating system, whose numbers are a separate set. The functions
 * keep nothing between calls, so they need no order.
 */
#include "modules/ErrorTexts.h"

#include "platform/SystemInfo.h"

#include <cstdint>
#include <cstring>

namespace {

// The code is stored beside its text instead of serving as an array index, because the codes have
// wide gaps: 17 is followed by 50, 261 by 263 and 10048 by 65535.
struct ErrorText {
    // Must be unique in the table: the search stops at the first match, so a second entry with the
    // same code would never be found.
    int Code;
    // Points to a string literal, which lives as long as the program. Letters outside ASCII are
    // hex escapes, and an escape takes in every hex digit that follows it. So a literal is split
    // where the next letter is one of a to f: \xFC and "bereinstimmend" stand apart because \xFCbe
    // would be read as a single value too large for a char.
    const char* Text;
};

// German whatever the language of the user interface; Windows-1252, blanks
// at both ends included.
const ErrorText kErrorTexts[] = {
    {0, " in Ordnung / kein Fehler"},
    {1, "Messageanfang ist falsch"},
    {2, "falsche Empf\xE4nger ID in Message "},
    {3, "Message (noch)zu kurz zur L\xE4ngenangabe in der Message"},
    {4, "Message zu lang zur L\xE4ngenangabe in der Message"},
    {5, "CRC nicht \xFC" "bereinstimmend"},
    {6, "Messageendezeichen fehlt"},
    {7, "Befehlsanzahl oder -l\xE4nge nicht konsistent"},
    {8, "Befehlsreihenfolge nicht konsistent"},
    {9, "unzul\xE4ssige Befehlsantwort erkannt"},
    {10, "es wurde keine konkrete Antwort verlangt doch es wurde eine Message gesendet"},
    {11, "Empfang des Echos des gesendeten Signals"},
    {12, "falsche Sender ID in Message"},
    {13, "Empfang des Echos des gesendeten Signasls und nachfolgende Message"},
    {14, "Reaktionstimeout - Gegenstelle reagierte nicht in gefordertem Zeitrahmen"},
    {15, "Typ der Message nicht konsistent"},
    {16, "erhaltene Message hatte falsche checksume"},
    {17, "Broadcast-Aufforderung ...."},
    {50, "Befehlsantwort auf anderen Befehl"},
    {51, "Antwortdaten au\xDF" "erhalb des Wertebereichs"},
    {52, "Befehl wurde nicht ausgef\xFChrt"},
    {53, "\xDC" "bergebene Parameter des Befehles waren fehlerhaft"},
    {54, "String mit variabler L\xE4nge noch nicht vollst\xE4ndig"},
    {100, "Gesendeter Befehl konnte nicht verarbeitet werden da er nicht implementiert ist."},
    {101, "Gesendeter Befehl konnte nicht verarbeitet werden da der Servicemode nicht eingestellt ist."},
    {102, "Gesendeter Befehl konnte nicht verarbeitet werden da die Adressangabe fehlerhaft ist/ EEPROM-Schreiben fehlgeschlagen. "},
    {103, "Gesendeter Befehl konnte nicht verarbeitet werden da ein Fehler w\xE4hrend des Wobbelns auftrat."},
    {104, "Gesendeter Befehl konnte nicht verarbeitet werden da ein Fehler w\xE4hrend des Schreibens ins Flash auftrat."},
    {105, "Gesendeter Befehl konnte nicht verarbeitet werden da Port noch vom letzten Befehlzyklus genutzt wird"},
    {106, "Gesendeter Befehl konnte nicht verarbeitet werden da Material-/Kalibrierdaten fehlen"},
    {107, "Gesendeter Befehl konnte nicht verarbeitet werden da PLL nicht gerastet ist"},
    {108, "'MI_UNDERFLOW' da die Rohdaten unterhalb des Minimalwertes liegen"},
    {109, "'MI_OVERFLOW' da die Rohdaten \xFC" "berhalb der Messbereichsgrenze liegen"},
    {110, "Gesendeter Befehl konnte nicht verarbeitet werden wegen Division durch Null"},
    {111, "Gesendeter Befehl konnte nicht verarbeitet werden wegen Skalierungsfehler "},
    {112, "Gesendeter Befehl konnte nicht verarbeitet werden da Soll-Temperatur der Heizung nicht erreicht wurde"},
    {113, "Fehler beim Vergleich des Speicherinhalts (Verify)"},
    {114, "Fehler beim Suchen des Minimums"},
    {115, "Konnte Zeiger auf Struktur nicht initialisieren"},
    {116, "Frequenzen zum Wobbeln au\xDF" "erhalb des g\xFCltigen Bereichs"},
    {117, "Warm-Reset wurde ausgef\xFChrt (WDT)"},
    {118, "RAM_CRC falsch "},
    {119, "Empfangene Daten wurden nicht akzeptiert"},
    {120, "Falscher Befehlstyp"},
    {121, "EEPROM ist zum schreiben blockiert"},
    {122, "Fehler in Sub-Komponenten"},
    {123, "Fehler beim Ermitteln der externen Temperatur"},
    {124, "Fensterdiskriminator 'Untere Schranke erreicht'"},
    {125, "Fensterdiskriminator 'Obere Schranke erreicht'"},
    {126, "Fehler beim Lesen der SD-Karte"},
    {127, "Fehler beim Schreiben der SD-Karte"},
    {256, "Kommunikations Port ist nicht (mehr) initialisiert"},
    {257, "Inhalt der Antwort konnte nicht korrekt interpretiert werden"},
    {258, "Gew\xE4hltes Protokoll unterst\xFCtzt den Befehl nicht"},
    {259, "Port ist nicht/ nicht mehr verbunden"},
    {260, "Monotonie bzw. Eindeutigkeit der Kurve ist nicht gew\xE4hrleistet"},
    {261, "\xDC" "bergabeparameter fehlerhaft"},
    {263, "Gesamtzeit der \xDC" "bertragung \xFC" "berschritten - Gegenstelle sendete l\xE4nger als erlaubt, Daten unvollst\xE4ndig"},
    {10020, "Y-Dimension der Layer unterschiedlich"},
    {10021, "X-Dimension der Layer unterschiedlich"},
    {10022, "X-Linealangaben ist  in der Anzahl inkompatible zu Layerdimensionen."},
    {10023, "X-Linealausdehnung ist Null."},
    {10024, "X-Linealwerteliste enth\xE4lt undefinierte Eintr\xE4ge."},
    {10025, "X-Linealwerte sind unstetig."},
    {10026, "Y-Linealangaben ist in der Anzahl inkompatible zu Layerdimensionen."},
    {10027, "Y-Linealausdehnung ist Null."},
    {10028, "Y-Linealwerteliste enth\xE4lt undefinierte Eintr\xE4ge."},
    {10029, "Y-Linealwerte sind unstetig."},
    {10030, "Anzahl der X und Y Werte der Koordinatenpaare sind ungleich."},
    {10031, "X und Y Werte der Koordinatenpaare enthalten undefinierte Eintr\xE4ge oder sind kleiner Null."},
    {10032, "Z-Linealangaben ist  in der Anzahl inkompatible zu Vektordimensionen."},
    {10033, "Z-Linealausdehnung ist Null."},
    {10034, "Z-Linealwerteliste enth\xE4lt undefinierte Eintr\xE4ge."},
    {10035, "Z-Linealwerte sind unstetig."},
    {10036, "Breitenangabe differiert mit X -Linealwerten."},
    {10037, "H\xF6henangabe differiert mit Y -Linealwerten."},
    {10038, "Breitenoffsetangabe differiert mit X -Linealwerten."},
    {10039, "H\xF6henoffsetangabe differiert mit Y -Linealwerten."},
    {10040, "Tiefenoffsetangabe differiert mit Z -Linealwerten."},
    {10041, "Tiefenoffsetangabe differiert mit Z -Linealwerten."},
    {10042, "Messfeldtyp ist noch nicht festgelegt!"},
    {10043, "Es sind keine Datenschichten vorhande!"},
    {10048, "Die Eingaben war fehlerhaft und kann nicht als Zahl interpretiert werden. Zahlen kleiner 1 werden durch Komma abgetrennt."},
    {65535, "Es kann kein weitere Erkl\xE4rung des Fehlers erfolgen"},
};

} // namespace

// Compares the code with the entries from the top: 14 stops at the fifteenth entry, while 262
// passes them all and gives null. The pointer leads into constant data, so the caller must not
// free it and need not copy it.
const char* ErrorTextOf(int code)
{
    for (const ErrorText& entry : kErrorTexts)
        if (entry.Code == code)
            return entry.Text;
    return nullptr;
}

// Code 0 gets no special treatment: its text is appended like any other, so a caller that wants
// silence on success must check the code first. The prefix "Port: " with code 6 gives "Port:
// Messageendezeichen fehlt".
std::string GetErrorText(const std::string& prefix, int code)
{
    const char* text = ErrorTextOf(code);
    // The null test has to come before the joining, because adding a null character pointer to a
    // std::string is undefined.
    return text ? prefix + text : prefix;
}

// Numbers from the system belong here and not in GetErrorText, where the same number has another
// meaning: 5 would give the CRC text there. Fetch errno right after the failed call, as later
// library calls may overwrite it.
std::string GetWinErrorText(const std::string& prefix, unsigned int systemCode)
{
    // The operating system's own text, ending with CR LF; the prefix alone
    // when the system has no message for the code.
    return prefix + SystemErrorText(systemCode);
}
