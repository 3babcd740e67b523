#pragma once
// A report element: one placed item of a report page (text block, picture,
// diagram, table, plot or attribute list), kept as its '|'-separated report
// element line. The element pool of the settings holds elements of this
// class; the report pages build on the same line.
#include "app/SettingsPools.h"

#include <functional>
#include <string>
#include <vector>

class CReportElement : public ReportPoolElement {
public:
    // Fields a report element line has at least.
    static constexpr int MinimumFieldCount = 8;

    CReportElement() = default;

    // Fills the element from a report element line; false (and the element
    // unchanged) for a line of fewer than eight '|'-separated fields.
    // baseFolder is the folder of the report folders, against which the
    // element finds the resource files it names; changed is called after a
    // later change of the element.
    bool FromText(const std::string& line, const std::string& baseFolder,
                  const std::function<void()>& changed) override;
    // The element's report element line.
    std::string ToText() const override;

    // The fields of the line, in order.
    std::vector<std::string> Fields;
    std::string BaseFolder;

    // Call after changing the element.
    void Changed() const;

private:
    std::function<void()> changed_;
};
