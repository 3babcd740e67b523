/*
 * Builds a report around one current page, finds that page's position and adds element copies to
 * it; CurrentPage merely points into Pages, which owns the page.
 */
#include "reports/Report.h"

CReport::CReport(ReportChangeCallback changed)
    : ChangeCallback(std::move(changed))
    , Date(Now())
{
    Pages.push_back(std::make_unique<CPage>(ChangeCallback));
    CurrentPage = Pages.back().get();
}

int CReport::GetCurrentPageIndex() const
{
    for (std::size_t i = 0; i < Pages.size(); ++i)
        if (CurrentPage && Pages[i].get() == CurrentPage)
            return static_cast<int>(i);
    return -1;
}

bool CReport::AddElementCopy(CReportElement& element)
{
    if (!CurrentPage)
        return false;
    auto copy = std::make_unique<CReportElement>();
    if (!element.CopyTo(*copy))
        return false;
    // Taken before the move empties copy; the page owns the element from then on.
    CReportElement* added = copy.get();
    CurrentPage->AddElement(std::move(copy));
    CurrentPage->SelectElement(added);
    return true;
}
