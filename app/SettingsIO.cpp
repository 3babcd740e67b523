#include "app/SettingsIO.h"

#include "modules/ErrorTexts.h"
#include "platform/StringList.h"

namespace {

constexpr std::string_view kLinesOpen = "@Lines(";

bool StartsWith(const std::string& text, std::string_view prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

bool HasLineBreak(const std::string& text)
{
    return text.find_first_of("\r\n") != std::string::npos;
}

} // namespace

std::string StoredValueForm(const std::string& value)
{
    return StartsWith(value, "@@") || StartsWith(value, kLinesOpen) ? "@" + value : value;
}

std::string LinesValueForm(const std::string& value)
{
    std::string stored(kLinesOpen);
    for (char c : value) {
        switch (c) {
        case '\\': stored += "\\\\"; break;
        case '\r': stored += "\\r"; break;
        case '\n': stored += "\\n"; break;
        default: stored += c;
        }
    }
    return stored + ")";
}

std::string ValueOfStoredForm(const std::string& stored)
{
    if (StartsWith(stored, "@@"))
        return stored.substr(1);
    if (!StartsWith(stored, kLinesOpen) || stored.size() <= kLinesOpen.size() || stored.back() != ')')
        return stored;
    std::string value;
    const size_t end = stored.size() - 1;
    for (size_t i = kLinesOpen.size(); i < end; ++i) {
        if (stored[i] != '\\' || i + 1 == end) {
            value += stored[i];
            continue;
        }
        const char next = stored[++i];
        value += next == 'r' ? '\r' : next == 'n' ? '\n' : next;
    }
    return value;
}

std::string SettingsReader::Text(const std::string& section, const std::string& key,
                                 const std::string& fallback) const
{
    return ValueOfStoredForm(source_.ReadString(section, key, store_.ReadString(section, key, fallback)));
}

int SettingsReader::Integer(const std::string& section, const std::string& key, int fallback) const
{
    return source_.ReadInteger(section, key, store_.ReadInteger(section, key, fallback));
}

bool SettingsReader::Boolean(const std::string& section, const std::string& key, bool fallback) const
{
    return source_.ReadBool(section, key, store_.ReadBool(section, key, fallback));
}

std::vector<std::string> SettingsReader::List(const std::string& section) const
{
    TStringList keys;
    const IniInterface* from = &source_;
    source_.ReadSection(section, keys);
    if (keys.Count() == 0) {
        from = &store_;
        store_.ReadSection(section, keys);
    }
    std::vector<std::string> values;
    values.reserve(static_cast<size_t>(keys.Count()));
    for (int i = 0; i < keys.Count(); ++i)
        values.push_back(ValueOfStoredForm(from->ReadString(section, keys[i], "")));
    return values;
}

bool SettingsReader::Holds(const std::string& section, const std::string& key) const
{
    return source_.ValueExists(section, key) || store_.ValueExists(section, key);
}

void SettingsReader::Keys(const std::string& section, TStringList& sourceKeys, TStringList& storeKeys) const
{
    source_.ReadSection(section, sourceKeys);
    store_.ReadSection(section, storeKeys);
}

void SettingsWriter::Refused(const std::string& section, const std::string& key)
{
    if (refused_.empty())
        refused_ = GetErrorText(store_.FileName() + ": [" + section + "] " + key + ": ", 261);
    refusedKeys_.push_back(LowerCase1252(section + "/" + key));
}

void SettingsWriter::Text(const std::string& section, const std::string& key, const std::string& value)
{
    if (store_.WriteString(section, key, StoredValueForm(value)))
        return;
    if (HasLineBreak(value) && store_.WriteString(section, key, LinesValueForm(value)))
        return;
    Refused(section, key);
}

void SettingsWriter::Integer(const std::string& section, const std::string& key, int value)
{
    if (!store_.WriteInteger(section, key, value))
        Refused(section, key);
}

void SettingsWriter::Boolean(const std::string& section, const std::string& key, bool value)
{
    if (!store_.WriteBool(section, key, value))
        Refused(section, key);
}

void SettingsWriter::Erase(const std::string& section)
{
    // The keys go, the section stays where it stands, so that a store
    // written by Save comes out of the next Save byte for byte the same.
    TStringList keys;
    store_.ReadSection(section, keys);
    for (int i = 0; i < keys.Count(); ++i)
        store_.DeleteKey(section, keys[i]);
    keys.Clear();
    store_.ReadSection(section, keys);
    if (keys.Count() > 0)
        store_.EraseSection(section); // a second copy of the section, written by hand
}

void SettingsWriter::List(const std::string& section, const std::string& prefix,
                          const std::vector<std::string>& values)
{
    // A list written before holds prefix0, prefix1, ... in this order: its
    // values are overwritten where they stand and surplus keys removed from
    // the end, which leaves the same keys in the same order as erasing and
    // writing anew, without moving every key of a long list twice.
    TStringList keys;
    store_.ReadSection(section, keys);
    bool numbered = true;
    for (int i = 0; i < keys.Count() && numbered; ++i)
        numbered = keys[i] == prefix + std::to_string(i);
    if (!numbered) {
        Erase(section);
    } else {
        for (int i = keys.Count(); i-- > static_cast<int>(values.size());)
            store_.DeleteKey(section, keys[i]);
    }
    for (size_t i = 0; i < values.size(); ++i)
        Text(section, prefix + std::to_string(i), values[i]);
}

bool SettingsWriter::Finish(std::string& error)
{
    return store_.UpdateFile(&error);
}

std::vector<std::string> LinesOf(const TStringList& list)
{
    return list.Lines();
}
