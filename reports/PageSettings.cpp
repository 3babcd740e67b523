/*
 * Unpacks and replaces the small fields packed into a page's flags. The reading functions work on
 * a plain flags value, while the storing ones find their page by index and share one masked write,
 * differing in mask, unit and last item.
 */
#include "reports/PageSettings.h"

#include "reports/Report.h"

namespace {

CPage* PageAt(CReport* report, int pageIndex)
{
    if (!report || pageIndex < 0 || pageIndex >= static_cast<int>(report->Pages.size()))
        return nullptr;
    return report->Pages[static_cast<std::size_t>(pageIndex)].get();
}

void StoreFlagField(CReport* report, int pageIndex, int itemIndex, int lastItem, int keepMask, int unit)
{
    CPage* page = PageAt(report, pageIndex);
    if (!page || itemIndex < 0 || itemIndex > lastItem)
        return;
    // The mask empties the field before the index is added in its place: item 5 for the columns
    // turns 0x0321 into 0x0301 and then 0x0351.
    page->Flags = (page->Flags & keepMask) + itemIndex * unit;
}

} // namespace

int PageColumnsIndex(int flags)
{
    return (flags >> 4) & 15;
}

int PageRowsIndex(int flags)
{
    return (flags >> 8) & 15;
}

RasterIndexes PageRaster(int flags)
{
    return {PageColumnsIndex(flags), PageRowsIndex(flags)};
}

bool PageAutoPosition(int flags)
{
    return (flags & 2) != 0;
}

void StorePageColumns(CReport* report, int pageIndex, int itemIndex)
{
    StoreFlagField(report, pageIndex, itemIndex, 15, 0xFF0F, 16);
}

void StorePageRows(CReport* report, int pageIndex, int itemIndex)
{
    StoreFlagField(report, pageIndex, itemIndex, 15, 0xF0FF, 256);
}

void StorePageMargin(CReport* report, int pageIndex, int itemIndex)
{
    StoreFlagField(report, pageIndex, itemIndex, 3, 0xCFFF, 4096);
}
