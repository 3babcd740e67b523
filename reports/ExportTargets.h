#pragma once
// The simple branches of the export: a table, the analysis info panel's
// text list and the 3D plot's picture, each into a report element, onto the
// clipboard (target "") or into the next numbered export file (target a
// folder; on success it then holds the file's full path).
#include <memory>
#include <string>
#include <string_view>

class CMessfeld;
class CReportElement;
class QImage;
class TStringGrid;
class TStringList;

// Caption of a table or 3D element: the project file's name part, "->" and
// the field's name, or the fallback text without a field; with a field also
// its attribute list, whose text becomes the second parameter.
void SetFieldCaption(CReportElement& element, const CMessfeld* current, const std::string& projectFile,
    int fallbackText);

// Table (kind 4): asks about the fixed cells; false on Cancel.
bool TableToElement(const TStringGrid& grid, const CMessfeld* current, const std::string& projectFile,
    CReportElement& element);
bool TableToTarget(const TStringGrid& grid, std::string& target);

// Text (kind 32): the element takes the list over. A file takes the next
// free number of base.
void TextToElement(std::unique_ptr<TStringList> list, CReportElement& element);
bool TextToTarget(const TStringList& list, std::string& target, std::string_view base = "ExportText");

// 3D picture (kind 8, the element's rectangle the picture's size).
void PictureToElement(const QImage& picture, const CMessfeld* current, const std::string& projectFile,
    CReportElement& element);
bool PictureToTarget(const QImage& picture, std::string_view base, std::string& target);
