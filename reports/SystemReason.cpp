/*
 * Hands the platform's last error line to the reports unchanged.
 */
#include "reports/SystemReason.h"

#include "platform/SystemInfo.h"

std::string ReasonLine()
{
    return LastOSErrorLine();
}
