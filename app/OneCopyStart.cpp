#include "app/OneCopyStart.h"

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

} // namespace

std::optional<int> ClaimOneCopy(const QStringList& arguments, const QString& workingFolder, uint32_t waitMs,
                                std::unique_ptr<SingleInstance>& instance)
{
    instance.reset();
    HoldProgramFile(ProgramFilePath());
    LockFailure failure;
    const std::string lockFolder = UserLockFolder(&failure);
    if (lockFolder.empty()) {
        TellNoLock(failure);
        return std::nullopt;
    }
    instance = std::make_unique<SingleInstance>(lockFolder, kProgramName);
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
    }
    return std::nullopt;
}
