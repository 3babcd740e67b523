#include "app/OneCopyStart.h"

#include "app/SplashScreen.h"
#include "app/Texts.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/SingleInstance.h"
#include "platform/SystemReason.h"

#include <string>
#include <vector>

namespace {

constexpr const char* kProgramName = "KelmoTools";
// "KelmoTools is already running but does not answer ..."
constexpr int kRunningCopySilentTextId = 1276;
// "The lock that keeps KelmoTools to one running program ... could not be made ..."
constexpr int kNoLockTextId = 1277;
// "KelmoTools is already running ... The following setting of this start does not apply there ..."
constexpr int kSettingNotAppliedTextId = 1278;
// The environment's settings that the program reads only when it starts.
const std::vector<std::string> kStartOnlySettings = {"KELMO_COM_MAP"};

// A text in German, then in English, each followed by its details.
void TellInBothLanguages(int textId, const std::vector<std::string>& germanDetails,
                         const std::vector<std::string>& englishDetails)
{
    const CTexts texts;
    const auto part = [&](int language, const std::vector<std::string>& details) {
        std::string text = texts.GetText(textId, language);
        for (const std::string& detail : details)
            text += "\r\n" + detail;
        return text;
    };
    ShowMessage(part(CTexts::German, germanDetails) + "\r\n\r\n" + part(CTexts::English, englishDetails));
}

void TellNoLock(const LockFailure& failure)
{
    TellInBothLanguages(kNoLockTextId, {failure.Path + ": " + SystemReasonPhrase(failure.Error, true)},
                        {failure.Path + ": " + SystemReasonPhrase(failure.Error, false)});
}

// A running copy of another version that cannot read what this start
// hands over: said as it is, with what the user can do, and what this
// start was to open.
void TellOtherVersion(const std::string& version, const std::vector<std::string>& arguments)
{
    const std::string german =
        (version.empty() ? std::string("KelmoTools l\xE4uft bereits, in einer fr\xFChreren Version als dieser (")
                         : "KelmoTools l\xE4uft bereits, in der Version " + version + " (diese: ")
        + ProgramFullVersion
        + "). Jene Version kann nicht \xFC" "bernehmen, was dieser Start \xF6" "ffnen sollte. \xD6" "ffnen Sie es dort "
          "\xFC" "ber das Men\xFC, oder beenden Sie das laufende Programm und starten Sie dann erneut.";
    const std::string english =
        (version.empty() ? std::string("KelmoTools is already running, in a version earlier than this one (")
                         : "KelmoTools is already running, in version " + version + " (this one: ")
        + ProgramFullVersion
        + "). That version cannot take over what this start was to open. Open it there through the menu, or end "
          "the running program and then start again.";
    std::string named;
    for (const std::string& argument : arguments)
        named += (named.empty() ? "" : " ") + argument;
    ShowMessage(german + (named.empty() ? "" : "\r\n" + named) + "\r\n\r\n" + english
                + (named.empty() ? "" : "\r\n" + named));
}

} // namespace

std::optional<int> ClaimOneCopy(const std::vector<std::string>& arguments, const std::string& workingFolder,
                                uint32_t waitMs, std::unique_ptr<SingleInstance>& instance)
{
    instance.reset();
    HoldProgramFile(ProgramFilePath());
    LockFailure failure;
    const std::string lockFolder = UserLockFolder(&failure);
    if (lockFolder.empty()) {
        TellNoLock(failure);
        return std::nullopt;
    }
    instance = std::make_unique<SingleInstance>(lockFolder, kProgramName, ProgramFullVersion);
    instance->CarryStartSettings(kStartOnlySettings);
    switch (instance->Claim(arguments, workingFolder, ExtractFilePath(ProgramFilePath()), waitMs)) {
    case SingleInstance::Start::First:
        return std::nullopt;
    case SingleInstance::Start::Unguarded:
        failure = instance->Failure();
        instance.reset();
        TellNoLock(failure);
        return std::nullopt;
    case SingleInstance::Start::HandedOver:
        if (!instance->SettingsNotApplied().empty())
            TellInBothLanguages(kSettingNotAppliedTextId, instance->SettingsNotApplied(),
                                instance->SettingsNotApplied());
        return 0;
    case SingleInstance::Start::NoAnswer:
        TellInBothLanguages(kRunningCopySilentTextId, {}, {});
        return 1;
    case SingleInstance::Start::OtherVersion:
        TellOtherVersion(instance->RunningVersion(), arguments);
        return 1;
    }
    return std::nullopt;
}
