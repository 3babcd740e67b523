#pragma once
// The page settings stored in a page's flags: orientation (bit 0), automatic
// positioning (bit 1), raster columns (bits 4-7) and rows (bits 8-11) as
// item indexes of their choices, and the margin (bits 12-13).
#include "reports/PrintGeometry.h"

class CReport;

int PageColumnsIndex(int flags);
int PageRowsIndex(int flags);
RasterIndexes PageRaster(int flags);
bool PageAutoPosition(int flags);

// The storing step of the column, row and margin choices: the item index
// goes into the flags of the report's page at pageIndex. Nothing without a
// report, without such a page or without a chosen item (index outside 0 to
// 15, or 0 to 3 for the margin).
void StorePageColumns(CReport* report, int pageIndex, int itemIndex);
void StorePageRows(CReport* report, int pageIndex, int itemIndex);
void StorePageMargin(CReport* report, int pageIndex, int itemIndex);
