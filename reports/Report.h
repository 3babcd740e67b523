#pragma once
// A report: a report folder ("Report", four digits, "_" and the name) that
// holds "root.rpt" and the report's resource files. Here only what the main
// window's shell needs: a report is opened from its folder and closed again.
// Pages, elements, the print view and saving are the report subsystem's work.
#include <string>

class CReport {
public:
    static constexpr const char* RootFileName = "root.rpt";

    CReport() = default;

    // Takes the folder as the report's; false when it holds no readable
    // "root.rpt".
    bool Load(const std::string& folder);

    std::string Folder;
};
