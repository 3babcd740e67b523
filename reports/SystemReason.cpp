#include "reports/SystemReason.h"

#include "platform/SystemInfo.h"

std::string ReasonLine()
{
    return LastOSErrorLine();
}

std::string LanguageText(const char* german, const char* english)
{
    return GermanInterface() ? german : english;
}
