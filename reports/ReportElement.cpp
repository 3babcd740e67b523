#include "reports/ReportElement.h"

bool CReportElement::FromText(const std::string& line, const std::string& baseFolder,
                              const std::function<void()>& changed)
{
    std::vector<std::string> fields(1);
    for (char c : line) {
        if (c == '|')
            fields.emplace_back();
        else
            fields.back() += c;
    }
    if (static_cast<int>(fields.size()) < MinimumFieldCount)
        return false;
    Fields = std::move(fields);
    BaseFolder = baseFolder;
    changed_ = changed;
    return true;
}

std::string CReportElement::ToText() const
{
    std::string line;
    for (size_t i = 0; i < Fields.size(); ++i) {
        if (i > 0)
            line += '|';
        line += Fields[i];
    }
    return line;
}

void CReportElement::Changed() const
{
    if (changed_)
        changed_();
}
