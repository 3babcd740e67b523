#include "modules/TextLookup.h"

namespace {
const TextProvider* g_provider = nullptr;
}

void SetTextProvider(const TextProvider* provider)
{
    g_provider = provider;
}

std::string GetText(int id, int language)
{
    if (g_provider)
        return g_provider->GetText(id, language);
    return "?" + std::to_string(id) + "?";
}
