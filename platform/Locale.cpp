/*
 * Keeps one process-wide set of number and date conventions, which CurrentFormat hands out and
 * SetFormatSettings replaces whole. LoadSystemFormatSettings starts from the struct's defaults and
 * overrides just the decimal mark and, if usable, the date pattern with its separator.
 */
#include "platform/Locale.h"

#include "platform/Cp1252.h"

#include <QLocale>

namespace {
FormatSettings& Current()
{
    // Callers of CurrentFormat hold a reference to this one object, so a later SetFormatSettings
    // changes what they see.
    static FormatSettings settings;
    return settings;
}

// Turns a Qt date/time pattern into ours: M is the month, m the minute.
std::string FromQtDatePattern(const QString& qt, char& separator)
{
    std::string out;
    separator = 0;
    // "dd.MM.yy" becomes "dd/mm/yy" with separator '.'. Spaces and other characters are dropped,
    // and the first separator found stands for all.
    for (QChar qc : qt) {
        char c = static_cast<char>(qc.toLatin1());
        if (c == 'd' || c == 'y')
            out.push_back(c);
        else if (c == 'M')
            out.push_back('m');
        else if (c == '.' || c == '/' || c == '-') {
            if (!separator)
                separator = c;
            out.push_back('/');
        }
    }
    return out;
}
} // namespace

FormatSettings FormatSettings::German()
{
    FormatSettings s;
    s.DecimalSeparator = ',';
    s.DateSeparator = '.';
    s.TimeSeparator = ':';
    s.ShortDateFormat = "dd/mm/yyyy";
    s.LongTimeFormat = "hh:nn:ss";
    s.ShortTimeFormat = "hh:nn";
    return s;
}

FormatSettings FormatSettings::English()
{
    FormatSettings s;
    s.DecimalSeparator = '.';
    s.DateSeparator = '/';
    s.TimeSeparator = ':';
    s.ShortDateFormat = "dd/mm/yyyy";
    s.LongTimeFormat = "hh:nn:ss";
    s.ShortTimeFormat = "hh:nn";
    return s;
}

const FormatSettings& CurrentFormat()
{
    return Current();
}

void SetFormatSettings(const FormatSettings& settings)
{
    Current() = settings;
}

void LoadSystemFormatSettings()
{
    QLocale loc = QLocale::system();
    FormatSettings s;
    QString dp = loc.decimalPoint();
    // The field holds one char, so a longer or non-ASCII decimal mark falls back to '.'.
    s.DecimalSeparator = dp.size() == 1 && dp[0].unicode() < 0x80 ? static_cast<char>(dp[0].unicode()) : '.';
    char sep = 0;
    std::string pattern = FromQtDatePattern(loc.dateFormat(QLocale::ShortFormat), sep);
    // Keep only patterns that name day, month and year.
    if (sep && pattern.find('d') != std::string::npos && pattern.find('m') != std::string::npos
        && pattern.find('y') != std::string::npos) {
        // Years always with four digits, as the program writes them.
        std::string fixed;
        for (size_t i = 0; i < pattern.size();) {
            if (pattern[i] == 'y') {
                // A whole run of y counts as one year: "d/m/yy" becomes "d/m/yyyy".
                while (i < pattern.size() && pattern[i] == 'y')
                    ++i;
                fixed += "yyyy";
            } else {
                fixed.push_back(pattern[i++]);
            }
        }
        s.ShortDateFormat = fixed;
        // Set together with the pattern; a rejected pattern leaves both at their defaults.
        s.DateSeparator = sep;
    }
    SetFormatSettings(s);
}
