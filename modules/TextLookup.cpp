#include "modules/TextLookup.h"

#include "platform/SystemReason.h"

namespace {
const TextProvider* g_provider = nullptr;

// The system's reasons speak the language of the texts: German for the
// German table and its default, English for English and a language file.
bool ProviderSpeaksGerman()
{
    const int language = CurrentTextLanguage();
    return language == 0 || language == 2;
}
} // namespace

void SetTextProvider(const TextProvider* provider)
{
    g_provider = provider;
    SetGermanInterfaceQuery(provider ? &ProviderSpeaksGerman : nullptr);
}

const TextProvider* InstalledTextProvider()
{
    return g_provider;
}

std::string GetText(int id, int language)
{
    if (g_provider)
        return g_provider->GetText(id, language);
    return "?" + std::to_string(id) + "?";
}

int CurrentTextLanguage()
{
    return g_provider ? g_provider->CurrentLanguage() : -1;
}
