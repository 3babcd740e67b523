/*
 * Turns a report element into its '|'-separated line and back, names its resource file and finds
 * which part of its rectangle a point touches. FromText checks the field count and the colour
 * before it takes over any field, then reads the parameters by kind into Parameter1, AttributeList
 * and ExtraParameters. ToText goes the other way and refreshes the texts in Parameters from those
 * members, so an edit made only to a regenerated text is lost at the next write. HitTest leaves
 * its result in EdgeFlags and HitCursor as well as returning it.
 */
#include "reports/ReportElement.h"

#include "modules/BasisDefs.h"
#include "platform/Numbers.h"
#include "platform/StringList.h"
#include "reports/ElementNumbers.h"

#include <QImage>

#include <algorithm>
#include <cctype>
#include <limits>

namespace {

// Kinds whose second parameter is an attribute list. ToText and FromText both ask here, which
// keeps writing and reading in step.
bool CarriesAttributeList(int kind)
{
    return kind == rekPlot2D || kind == rekDiagram || kind == rekTable || kind == rekPlot3D
           || kind == rekDiagramSection;
}

// The colour field: a real in the user's number format, truncated; the
// 32-bit value is kept whether it was written signed or unsigned.
bool ReadColor(const std::string& text, std::uint32_t& color)
{
    double real = 0;
    long long value = 0;
    if (!TryStrToFloatAnySep(text, real) || !TruncFits(real, value) || value < INT32_MIN || value > UINT32_MAX)
        return false;
    // The cast wraps modulo 2^32: "-1" and "4294967295" both give 0xFFFFFFFF, so the signed number
    // ToText writes reads back as the same colour.
    color = static_cast<std::uint32_t>(value);
    return true;
}

} // namespace

std::string ReportFieldText(std::string text)
{
    for (char& c : text)
        if (c == '|' || c == '\r' || c == '\n')
            c = ' ';
    return text;
}

bool ElementColourUnreadable(const std::string& line)
{
    TStringList fields;
    SplitString(line, '|', fields);
    std::uint32_t color = 0;
    // The count is tested first, since a line cut short has no field 7 to read.
    return fields.Count() >= CReportElement::MinimumFieldCount && !ReadColor(fields[7], color);
}

std::string ResourceBaseName(int n)
{
    // 7 gives "0007" and 12 gives "0012"; beyond four digits the front is lost, so 12345 gives
    // "2345" and would share a name with 2345.
    const std::string digits = "000" + IntToStr(n);
    return "resource" + digits.substr(digits.size() - 4);
}

std::string ResourceExtension(int kind)
{
    switch (kind) {
    case rekPlot2D:
        return ".qel";
    case rekDiagram:
        return ".tbl";
    case rekTable:
    case rekText:
    case rekLabel:
    case rekSignature:
        return ".txt";
    case rekPlot3D:
    case rekPicture:
    case rekDiagramSection:
        return ".bmp";
    default:
        return "";
    }
}

bool IsResourceFileName(const std::string& name, int kind)
{
    const std::string extension = ResourceExtension(kind);
    // 12 is "resource" plus four digits. The exact length rules out any path part and keeps the
    // digit check below inside the string.
    if (extension.empty() || name.size() != 12 + extension.size() || name.compare(0, 8, "resource") != 0)
        return false;
    if (!std::all_of(name.begin() + 8, name.begin() + 12, [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    return SameTextCI(name.substr(12), extension);
}

CReportElement::CReportElement() = default;

CReportElement::~CReportElement()
{
    ReleaseContent();
}

std::string CReportElement::ToText()
{
    Caption = ReportFieldText(Caption);
    std::string line = IntToStr(Kind) + "|" + Caption + "|" + ReportFieldText(ResourceFile) + "|" + IntToStr(Rect.Left)
                       + "|" + IntToStr(Rect.Top) + "|" + IntToStr(Rect.Right) + "|" + IntToStr(Rect.Bottom) + "|"
                       + IntToStr(static_cast<std::int32_t>(Color)) + "|";
    // Only parameters that already exist are written: a value in Parameter1, AttributeList or
    // ExtraParameters without its place in Parameters does not reach the line.
    for (std::size_t i = 0; i < Parameters.size(); ++i) {
        if (i > 0)
            line += '|';
        std::string& parameter = Parameters[i];
        if (CarriesAttributeList(Kind)) {
            if (i == 0)
                parameter = IntToStr(Parameter1);
            else if (i == 1)
                parameter = AttributeList ? AttributeList->ToText(CAttributeList::ElementItemSeparator,
                                                                  CAttributeList::ElementValueSeparator)
                                          : std::string();
        } else if (Kind == rekPicture || Kind == rekText) {
            if (i == 0)
                parameter = IntToStr(Parameter1);
        } else if (Kind == rekSignature) {
            // Place 0 is Parameter1, so place 1 takes ExtraParameters[0]; places beyond the extra
            // values keep their stored text.
            if (i == 0)
                parameter = IntToStr(Parameter1);
            else if (i - 1 < ExtraParameters.size())
                parameter = IntToStr(ExtraParameters[i - 1]);
        } else if (Kind != rekLabel) {
            // Kinds the program does not know write empty fields.
            continue;
        }
        parameter = ReportFieldText(parameter);
        line += parameter;
    }
    return line;
}

bool CReportElement::FromText(const std::string& line, const std::string& baseFolder,
                              const std::function<void()>& changed)
{
    ReportChangeCallback callback;
    // An empty notification stays an empty callback, so NotifyChanged can still tell that nobody
    // listens. The lambda holds its own copy of changed, as it outlives this call.
    if (changed)
        callback = [changed](int) {
            changed();
            return true;
        };
    return FromText(line, baseFolder, callback);
}

bool CReportElement::FromText(const std::string& line, const std::string& baseFolder,
                              const ReportChangeCallback& changed)
{
    TStringList fields;
    SplitString(line, '|', fields);
    ChangeCallback = changed;
    BaseFolder = baseFolder;
    std::uint32_t color = 0;
    if (fields.Count() < MinimumFieldCount || !ReadColor(fields[7], color))
        return false;

    int kind = IntegerField(fields[0], -1);
    // Checked before the narrowing to 16 bits, where 65537 would otherwise turn into 1 and pass
    // for a 2D plot.
    if (kind < std::numeric_limits<std::int16_t>::min() || kind > std::numeric_limits<std::int16_t>::max())
        kind = -1;
    if (kind != contentKind_ && !Content.Empty())
        ReleaseContent();
    Kind = static_cast<std::int16_t>(kind);
    Caption = fields[1];
    ResourceFile = fields[2];
    Rect = {IntegerField(fields[3], -1), IntegerField(fields[4], -1), IntegerField(fields[5], -1),
            IntegerField(fields[6], -1)};
    ContentRect = Rect;
    Color = color;
    Parameters.clear();
    for (int i = MinimumFieldCount; i < fields.Count(); ++i)
        Parameters.push_back(fields[i]);
    if (Parameters.empty())
        return true;

    if (CarriesAttributeList(Kind)) {
        // The number is read for each of these kinds; only a table falls back to 3, and its text
        // is set too so that both agree.
        if (!TruncatedNumber(Parameters[0], Parameter1) && Kind == rekTable) {
            // A table without readable options shows its lines and frame.
            Parameter1 = 3;
            Parameters[0] = "3";
        }
        if (Parameters.size() >= 2)
            AttributeList = CAttributeList::FromText(Parameters[1], CAttributeList::ElementItemSeparator,
                                                     CAttributeList::ElementValueSeparator);
    } else if (Kind == rekPicture || Kind == rekText || Kind == rekLabel) {
        TruncatedNumber(Parameters[0], Parameter1);
    } else if (Kind == rekSignature) {
        // Emptied first, so reading a second line into the same element does not append to the old
        // column count. A count of 250 is held to 100.
        ExtraParameters.clear();
        int columns = 0;
        if (TruncatedNumber(Parameters[0], Parameter1) && Parameters.size() >= 2
            && TruncatedNumber(Parameters[1], columns))
            ExtraParameters.push_back(std::min(columns, MaxPropertyColumns));
    }
    return true;
}

short CReportElement::HitTest(int x, int y, int mode)
{
    // Cleared on every call, so outside the rectangle and in modes 0 and 1 no edges of an earlier
    // call remain.
    EdgeFlags = 0;
    if (x < Rect.Left || x > Rect.Right || y < Rect.Top || y > Rect.Bottom) {
        HitCursor = Qt::ArrowCursor;
        return 0;
    }
    if (mode == 0)
        return -1;
    // Wide arithmetic: rectangles may come from damaged files.
    const long long dx = std::max(3, Rect.Width() / 10);
    const long long dy = std::max(3, Rect.Height() / 10);
    const long long left = Rect.Left, top = Rect.Top, right = Rect.Right, bottom = Rect.Bottom;
    std::uint16_t edges = 0;
    Qt::CursorShape cursor = Qt::ArrowCursor;
    // A top or bottom band: its corners size diagonally, its middle upright.
    auto band = [&](std::uint16_t edge, Qt::CursorShape leftCorner, Qt::CursorShape rightCorner) {
        edges = edge;
        cursor = Qt::SizeVerCursor;
        if (x < left + dx) {
            edges |= 8;
            cursor = leftCorner;
        } else if (x > right - dx) {
            edges |= 2;
            cursor = rightCorner;
        }
    };
    // Top is asked before bottom, and left before right in the band, so where the grips of a tiny
    // rectangle overlap, top and left win.
    if (y < top + dy) {
        band(1, Qt::SizeFDiagCursor, Qt::SizeBDiagCursor);
    } else if (y > bottom - dy) {
        band(4, Qt::SizeBDiagCursor, Qt::SizeFDiagCursor);
    } else if (x >= left + dx && x <= right - dx) {
        HitCursor = Qt::SizeAllCursor;
        if (mode == 2)
            EdgeFlags = 15;
        return static_cast<short>(EdgeFlags);
    } else {
        // Neither band nor middle was hit, so x lies in one of the side grips and a single
        // comparison settles which.
        edges = x < left + dx ? 8 : 2;
        cursor = Qt::SizeHorCursor;
    }
    HitCursor = cursor;
    if (mode == 2)
        EdgeFlags = edges;
    return static_cast<short>(EdgeFlags);
}

bool CReportElement::NotifyChanged()
{
    // Calling an empty std::function would throw, hence the test; otherwise the callback's own
    // answer is passed on.
    return ChangeCallback ? ChangeCallback(0) : false;
}
