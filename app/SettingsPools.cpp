/*
 * Holds the two plugged-in functions and falls back when none is installed. The setters replace
 * them and the creating functions look them up at each call, so a change affects later calls only.
 */
#include "app/SettingsPools.h"

namespace {

// Keeps a pool line as it was read until the report subsystem is plugged in.
class KeptReportLine : public ReportPoolElement {
public:
    bool FromText(const std::string& line, const std::string&, const std::function<void()>&) override
    {
        line_ = line;
        return true;
    }
    std::string ToText() override { return line_; }

private:
    std::string line_;
};

// A function-local static is built on first use, so a setter works however early it is called.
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

} // namespace

void SetReportElementFactory(ReportElementFactory factory) { ElementFactory() = std::move(factory); }
void SetCalibrationSetReader(CalibrationSetReader reader) { CalibrationReader() = std::move(reader); }

std::unique_ptr<ReportPoolElement> NewReportPoolElement()
{
    // A factory that returns null also leads to the fallback, so callers always get an element.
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
