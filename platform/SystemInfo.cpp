/*
 * Answers version, error text and beep requests from state kept in this process. The version
 * override is a plain global without a lock, the last error number is separate for each thread,
 * and the beep hook is guarded by a mutex.
 */
#include "platform/SystemInfo.h"

#include "platform/Cp1252.h"
#include "platform/SystemReason.h"

#include <QApplication>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>

namespace {
struct ReportedVersion {
    bool overridden = false;
    bool works = true;
    int major = 6;
    int minor = 1;
};
ReportedVersion g_version;

thread_local int t_lastError = 0;

std::mutex g_beepMutex;
std::function<void()> g_beepHook;
std::atomic<int> g_beepCount{0};
} // namespace

bool GetWindowsVersion(int& major, int& minor)
{
    // On failure major and minor keep the caller's values.
    if (g_version.overridden && !g_version.works)
        return false;
    major = g_version.overridden ? g_version.major : 6;
    minor = g_version.overridden ? g_version.minor : 1;
    return true;
}

void SetReportedWindowsVersion(int major, int minor, bool queryWorks)
{
    g_version = {true, queryWorks, major, minor};
}

void ResetReportedWindowsVersion()
{
    g_version = {};
}

std::string SystemErrorText(unsigned code)
{
    // Numbers above the int range would turn negative in the cast, so they are refused before it.
    if (code > 0x7fffffffu || ::strerrorname_np(static_cast<int>(code)) == nullptr)
        return std::string();
    return SystemReasonText(static_cast<int>(code), GermanInterface());
}

int GetLastOSError()
{
    return t_lastError;
}

void SetLastOSError(int code)
{
    t_lastError = code;
}

std::string LastOSErrorText()
{
    return t_lastError != 0 ? SystemErrorText(static_cast<unsigned>(t_lastError)) : std::string();
}

std::string LastOSErrorLine()
{
    const std::string reason = LastOSErrorText();
    return reason.empty() ? reason : "\r\n" + reason;
}

void Beep()
{
    ++g_beepCount;
    std::function<void()> hook;
    {
        // The hook is copied under the lock and called outside it, so it may itself call Beep or
        // SetBeepHook without deadlock.
        std::lock_guard<std::mutex> lock(g_beepMutex);
        hook = g_beepHook;
    }
    if (hook) {
        hook();
        return;
    }
    // Without a QApplication instance the call is counted but stays silent.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        QApplication::beep();
}

void SetBeepHook(std::function<void()> hook)
{
    std::lock_guard<std::mutex> lock(g_beepMutex);
    g_beepHook = std::move(hook);
}

int BeepCount()
{
    return g_beepCount.load();
}
