/*
 * Checks how error codes turn into German messages: GetErrorText puts a caller's prefix in front
 * of the text for a code, and GetWinErrorText does the same with a system message. Both give back
 * the prefix alone when there is no text. Results are Windows-1252 strings, so expectations with
 * umlauts go through Utf8ToAnsi before the comparison. The tests share no state and can run in any
 * order.
 */
#include "modules/ErrorCodes.h"
#include "modules/ErrorTexts.h"

#include "platform/Cp1252.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <set>

namespace {

// Every code with its text, written in UTF-8 here and converted to
// Windows-1252, so that the bytes of the table are checked independently.
TEST(ErrorTexts, EveryCodeHasItsExactGermanText)
{
    const struct {
        int code;
        const char* text;
    } cases[] = {
        {0, " in Ordnung / kein Fehler"},
        {1, "Messageanfang ist falsch"},
        {2, "falsche Empf\u00E4nger ID in Message "},
        {3, "Message (noch)zu kurz zur L\u00E4ngenangabe in der Message"},
        {4, "Message zu lang zur L\u00E4ngenangabe in der Message"},
        {5, "CRC nicht \u00FCbereinstimmend"},
        {6, "Messageendezeichen fehlt"},
        {7, "Befehlsanzahl oder -l\u00E4nge nicht konsistent"},
        {8, "Befehlsreihenfolge nicht konsistent"},
        {9, "unzul\u00E4ssige Befehlsantwort erkannt"},
        {10, "es wurde keine konkrete Antwort verlangt doch es wurde eine Message gesendet"},
        {11, "Empfang des Echos des gesendeten Signals"},
        {12, "falsche Sender ID in Message"},
        {13, "Empfang des Echos des gesendeten Signasls und nachfolgende Message"},
        {14, "Reaktionstimeout - Gegenstelle reagierte nicht in gefordertem Zeitrahmen"},
        {15, "Typ der Message nicht konsistent"},
        {16, "erhaltene Message hatte falsche checksume"},
        {17, "Broadcast-Aufforderung ...."},
        {50, "Befehlsantwort auf anderen Befehl"},
        {51, "Antwortdaten au\u00DFerhalb des Wertebereichs"},
        {52, "Befehl wurde nicht ausgef\u00FChrt"},
        {53, "\u00DCbergebene Parameter des Befehles waren fehlerhaft"},
        {54, "String mit variabler L\u00E4nge noch nicht vollst\u00E4ndig"},
        {100, "Gesendeter Befehl konnte nicht verarbeitet werden da er nicht implementiert ist."},
        {101, "Gesendeter Befehl konnte nicht verarbeitet werden da der Servicemode nicht eingestellt ist."},
        {102, "Gesendeter Befehl konnte nicht verarbeitet werden da die Adressangabe fehlerhaft ist/ EEPROM-Schreiben fehlgeschlagen. "},
        {103, "Gesendeter Befehl konnte nicht verarbeitet werden da ein Fehler w\u00E4hrend des Wobbelns auftrat."},
        {104, "Gesendeter Befehl konnte nicht verarbeitet werden da ein Fehler w\u00E4hrend des Schreibens ins Flash auftrat."},
        {105, "Gesendeter Befehl konnte nicht verarbeitet werden da Port noch vom letzten Befehlzyklus genutzt wird"},
        {106, "Gesendeter Befehl konnte nicht verarbeitet werden da Material-/Kalibrierdaten fehlen"},
        {107, "Gesendeter Befehl konnte nicht verarbeitet werden da PLL nicht gerastet ist"},
        {108, "'MI_UNDERFLOW' da die Rohdaten unterhalb des Minimalwertes liegen"},
        {109, "'MI_OVERFLOW' da die Rohdaten \u00FCberhalb der Messbereichsgrenze liegen"},
        {110, "Gesendeter Befehl konnte nicht verarbeitet werden wegen Division durch Null"},
        {111, "Gesendeter Befehl konnte nicht verarbeitet werden wegen Skalierungsfehler "},
        {112, "Gesendeter Befehl konnte nicht verarbeitet werden da Soll-Temperatur der Heizung nicht erreicht wurde"},
        {113, "Fehler beim Vergleich des Speicherinhalts (Verify)"},
        {114, "Fehler beim Suchen des Minimums"},
        {115, "Konnte Zeiger auf Struktur nicht initialisieren"},
        {116, "Frequenzen zum Wobbeln au\u00DFerhalb des g\u00FCltigen Bereichs"},
        {117, "Warm-Reset wurde ausgef\u00FChrt (WDT)"},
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
        {258, "Gew\u00E4hltes Protokoll unterst\u00FCtzt den Befehl nicht"},
        {259, "Port ist nicht/ nicht mehr verbunden"},
        {260, "Monotonie bzw. Eindeutigkeit der Kurve ist nicht gew\u00E4hrleistet"},
        {261, "\u00DCbergabeparameter fehlerhaft"},
        {10020, "Y-Dimension der Layer unterschiedlich"},
        {10021, "X-Dimension der Layer unterschiedlich"},
        {10022, "X-Linealangaben ist  in der Anzahl inkompatible zu Layerdimensionen."},
        {10023, "X-Linealausdehnung ist Null."},
        {10024, "X-Linealwerteliste enth\u00E4lt undefinierte Eintr\u00E4ge."},
        {10025, "X-Linealwerte sind unstetig."},
        {10026, "Y-Linealangaben ist in der Anzahl inkompatible zu Layerdimensionen."},
        {10027, "Y-Linealausdehnung ist Null."},
        {10028, "Y-Linealwerteliste enth\u00E4lt undefinierte Eintr\u00E4ge."},
        {10029, "Y-Linealwerte sind unstetig."},
        {10030, "Anzahl der X und Y Werte der Koordinatenpaare sind ungleich."},
        {10031, "X und Y Werte der Koordinatenpaare enthalten undefinierte Eintr\u00E4ge oder sind kleiner Null."},
        {10032, "Z-Linealangaben ist  in der Anzahl inkompatible zu Vektordimensionen."},
        {10033, "Z-Linealausdehnung ist Null."},
        {10034, "Z-Linealwerteliste enth\u00E4lt undefinierte Eintr\u00E4ge."},
        {10035, "Z-Linealwerte sind unstetig."},
        {10036, "Breitenangabe differiert mit X -Linealwerten."},
        {10037, "H\u00F6henangabe differiert mit Y -Linealwerten."},
        {10038, "Breitenoffsetangabe differiert mit X -Linealwerten."},
        {10039, "H\u00F6henoffsetangabe differiert mit Y -Linealwerten."},
        {10040, "Tiefenoffsetangabe differiert mit Z -Linealwerten."},
        {10041, "Tiefenoffsetangabe differiert mit Z -Linealwerten."},
        {10042, "Messfeldtyp ist noch nicht festgelegt!"},
        {10043, "Es sind keine Datenschichten vorhande!"},
        {10048, "Die Eingaben war fehlerhaft und kann nicht als Zahl interpretiert werden. Zahlen kleiner 1 werden durch Komma abgetrennt."},
        {65535, "Es kann kein weitere Erkl\u00E4rung des Fehlers erfolgen"},
    };
    // A set ignores repeats, so its size shows whether a code was entered twice.
    std::set<int> codes;
    for (const auto& c : cases) {
        codes.insert(c.code);
        // EXPECT_EQ carries on after a mismatch, and the streamed code tells which row failed.
        EXPECT_EQ(GetErrorText("", c.code), Utf8ToAnsi(c.text)) << c.code;
    }
    // The rows add up as 18 (0 to 17), 5 (50 to 54), 28 (100 to 127), 6 (256 to 261), 24 (10020 to
    // 10043) and the single codes 10048 and 65535. A new row needs this number raised.
    EXPECT_EQ(codes.size(), 83u);
}

TEST(ErrorTexts, PrefixStandsDirectlyBeforeTheText)
{
    EXPECT_EQ(GetErrorText("", 14), "Reaktionstimeout - Gegenstelle reagierte nicht in gefordertem Zeitrahmen");
    // No separator is added between prefix and text. The blank after the colon belongs to the text
    // of code 0; code 259 has none, so its text follows the colon directly.
    EXPECT_EQ(GetErrorText(" Fehler:", 0), " Fehler: in Ordnung / kein Fehler");
    EXPECT_EQ(GetErrorText("COM3 Fehler:", 259), "COM3 Fehler:Port ist nicht/ nicht mehr verbunden");
    // Two codes share one text, so a message cannot be traced back to a single code.
    EXPECT_EQ(GetErrorText("x", 10040), GetErrorText("x", 10041));
}

TEST(ErrorTexts, EveryNamedCodeHasItsText)
{
    using namespace ErrorCode;
    // ErrorTextOf gives the bare text, with a null pointer for a code that has none. The list is
    // kept by hand, so a new constant is covered only once it is added here, and the braced list
    // needs all its constants to have the same type.
    for (int code : {None, FrameStart, FrameForeignReceiver, FrameIncomplete, FrameTooLong, FrameCrc, FrameNoEtx,
                     OwnEcho, FrameWrongSender, Timeout, FrameWrongType, FrameChecksum, WrongEcho, AnswerOutOfRange,
                     NotExecuted, ParametersRefused, TextIncomplete, DeviceNotImplemented, DeviceNotInService,
                     DevicePortBusy, DeviceMissingCurve, DevicePllNotLocked, DeviceSweepOutOfRange, DeviceDataRefused,
                     DeviceLast, PortNotInitialised, AnswerNotUnderstood, NotSupportedByProtocol, NotConnected,
                     CurveNotMonotonic, BadArgument, TransactionLimit, Unexplained})
        EXPECT_NE(ErrorTextOf(code), nullptr) << code;
    // A cut answer must not read like the time-out that ends a complete one.
    EXPECT_NE(GetErrorText("", TransactionLimit), GetErrorText("", Timeout));
    // The inequality above would also hold if one of the two codes had no text at all, as that
    // gives an empty string; the full wording rules this out.
    EXPECT_EQ(GetErrorText("", TransactionLimit),
              Utf8ToAnsi("Gesamtzeit der \u00DCbertragung \u00FCberschritten - Gegenstelle sendete l\u00E4nger als "
                         "erlaubt, Daten unvollst\u00E4ndig"));
    // Both ends belong to the device range, and the codes directly outside it do not, so a
    // comparison that is off by one at either end fails here.
    EXPECT_TRUE(IsDeviceError(DeviceFirst) && IsDeviceError(DeviceLast));
    EXPECT_FALSE(IsDeviceError(DeviceFirst - 1) || IsDeviceError(DeviceLast + 1));
}

TEST(ErrorTexts, UnlistedCodesLeaveThePrefixAlone)
{
    // Most of these sit right beside a listed block: 18 and 49 frame the gap between 17 and 50,
    // 128 follows 127, and 10044 follows 10043. The values 65536 and -1 also catch a code cut to
    // 16 bits, which would turn them into 0 and 65535 and return the texts of those codes.
    for (int code : {18, 49, 55, 128, 255, 262, 10019, 10044, 10049, 65534, 65536, -1})
        EXPECT_EQ(GetErrorText(" Fehler:", code), " Fehler:") << code;
}

TEST(ErrorTexts, SystemErrorTextFollowsThePrefix)
{
    const std::string text = GetWinErrorText(" Fehler:", ENOENT);
    // The prefix is 8 characters long, and substr(8) below throws on a shorter string, so the test
    // stops here if the text is too short.
    ASSERT_GT(text.size(), std::string(" Fehler:").size());
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // text begins with the prefix.
    EXPECT_EQ(text.rfind(" Fehler:", 0), 0u);
    // The system text keeps its closing CR LF, as callers expect.
    EXPECT_EQ(text.substr(8), Utf8ToAnsi(std::strerror(ENOENT)) + "\r\n");
    // No system message: the prefix alone.
    EXPECT_EQ(GetWinErrorText("p", 99999), "p");
    // The largest 32-bit value becomes -1 as an int. The C library commonly answers unknown
    // numbers with a general phrase instead of nothing, and such a phrase must not be appended to
    // the prefix.
    EXPECT_EQ(GetWinErrorText("p", 0xFFFFFFFFu), "p");
}

} // namespace
