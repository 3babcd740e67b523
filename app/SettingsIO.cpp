#include "app/SettingsIO.h"

#include "modules/ErrorTexts.h"

std::string SettingsReader::Text(const std::string& section, const std::string& key,
                                 const std::string& fallback) const
{
    return source_.ReadString(section, key, store_.ReadString(section, key, fallback));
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
        values.push_back(from->ReadString(section, keys[i], ""));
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
}

void SettingsWriter::Text(const std::string& section, const std::string& key, const std::string& value)
{
    if (!store_.WriteString(section, key, value))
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
    Erase(section);
    for (size_t i = 0; i < values.size(); ++i)
        Text(section, prefix + std::to_string(i), values[i]);
}

bool SettingsWriter::Finish(std::string& error)
{
    if (!refused_.empty()) {
        error = refused_;
        return false;
    }
    return store_.UpdateFile(&error);
}

std::vector<std::string> LinesOf(const TStringList& list)
{
    return list.Lines();
}
