#include "app/SettingsPools.h"

#include "platform/Files.h"

namespace {

// Keeps a pool line as it was read until the report subsystem is plugged in.
class KeptReportLine : public ReportPoolElement {
public:
    bool FromText(const std::string& line, const std::string&, const std::function<void()>&) override
    {
        line_ = line;
        return true;
    }
    std::string ToText() const override { return line_; }

private:
    std::string line_;
};

class FolderOnlyArchive : public LinkedArchive {
public:
    explicit FolderOnlyArchive(std::string folder) : folder_(std::move(folder)) {}
    std::string FolderPath() const override { return folder_; }
    std::string DisplayName() const override
    {
        std::string trimmed = folder_;
        while (trimmed.size() > 1 && trimmed.back() == '/')
            trimmed.pop_back();
        const std::string name = ExtractFileName(trimmed);
        return DirectoryExists(folder_) ? name : "(" + name + ")";
    }

private:
    std::string folder_;
};

ReportElementFactory& ElementFactory()
{
    static ReportElementFactory factory;
    return factory;
}

CalibrationSetReader& CalibrationReader()
{
    static CalibrationSetReader reader;
    return reader;
}

ArchiveFactory& ArchiveMaker()
{
    static ArchiveFactory factory;
    return factory;
}

} // namespace

void SetReportElementFactory(ReportElementFactory factory) { ElementFactory() = std::move(factory); }
void SetCalibrationSetReader(CalibrationSetReader reader) { CalibrationReader() = std::move(reader); }
void SetArchiveFactory(ArchiveFactory factory) { ArchiveMaker() = std::move(factory); }

std::unique_ptr<ReportPoolElement> NewReportPoolElement()
{
    if (ElementFactory())
        if (auto element = ElementFactory()())
            return element;
    return std::make_unique<KeptReportLine>();
}

std::unique_ptr<CalibrationPoolSet> ReadCalibrationPoolSet(const std::string& path, TStringList& lines)
{
    if (!CalibrationReader())
        return nullptr;
    return CalibrationReader()(path, lines);
}

std::unique_ptr<LinkedArchive> NewLinkedArchive(const std::string& folder)
{
    if (ArchiveMaker())
        if (auto archive = ArchiveMaker()(folder))
            return archive;
    return std::make_unique<FolderOnlyArchive>(folder);
}
