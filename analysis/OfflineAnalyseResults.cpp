// Result layers of an analysis run: shown in a field of their own on the
// 2D sheet, or saved into the analysed field and its file.
#include "analysis/OfflineAnalysePart.h"

#include "data/Messfeld.h"
#include "data/QelArchiv.h"
#include "data/QelDatei.h"
#include "platform/Numbers.h"
#include "platform/StringList.h"
#include "views/InputValue.h"

#include <QComboBox>

#include <algorithm>

namespace {

// The header line and the three lines of the dimensions and rulers of a
// 2D field block.
constexpr int kResultFieldHeadLines = 4;

// The name of a new layer of field: name itself when no layer bears it,
// else name with the first free number in parentheses.
std::string FreeLayerName(const CMessfeld& field, const std::string& name)
{
    const auto taken = [&field](const std::string& candidate) {
        return std::any_of(field.Layers.begin(), field.Layers.end(),
                           [&candidate](const CLayer* layer) { return layer->QuantityName == candidate; });
    };
    if (!taken(name))
        return name;
    for (int n = 1;; ++n) {
        const std::string candidate = name + "(" + IntToStr(n) + ")";
        if (!taken(candidate))
            return candidate;
    }
}

} // namespace

void COfflineAnalysePart::DropResultField()
{
    if (!resultField_)
        return;
    host_.SetResultField(nullptr);
    resultField_.reset();
}

void COfflineAnalysePart::ShowResultLayer(std::unique_ptr<CLayer> layer)
{
    CMessfeld* source = CurrentField();
    if (!source || !layer)
        return;
    // The new field takes header and rulers through the head of the field's
    // own text form, so that it is drawn as the analysed field is; the
    // values are the layer's.
    int lineCount = 0;
    const std::string text = source->HeadToText(lineCount);
    TStringList lines;
    lines.SetText(text);
    auto field = std::make_unique<CMessfeld>();
    try {
        if (lines.Count() < kResultFieldHeadLines)
            return;
        field->ReadFromText(lines, 0, kResultFieldHeadLines - 1, source->Version);
    } catch (const std::exception&) {
        return;
    }
    field->Layers.push_back(std::move(layer));
    field->CurrentLayerIndex = 0;
    field->CurrentLayer = field->Layers.front();
    field->SelectLayer(-1);
    // The views let the former result go before it is deleted.
    host_.SetResultField(field.get());
    resultField_ = std::move(field);
    host_.ShowAnalysisMap(4);
}

void COfflineAnalysePart::ShowResultField()
{
    if (resultField_)
        host_.ShowAnalysisMap(4);
}

bool COfflineAnalysePart::SaveResultLayer(std::unique_ptr<CLayer> layer)
{
    CMessfeld* field = CurrentField();
    if (!field || !layer)
        return false;
    // Two layers of one name could not be told apart in the tree, the
    // layer choice or a report.
    layer->QuantityName = FreeLayerName(*field, layer->QuantityName);
    // A layer filled by a run has not been through the field's working
    // matrix, which keeps the mark of a layer without values: the tree and
    // the file take it from here.
    layer->NoValue = std::none_of(layer->Values.begin(), layer->Values.end(), [](const CDoubleVector& column) {
        return std::any_of(column.begin(), column.end(), IsDefinedValue);
    });
    CLayer* added = field->Layers.push_back(std::move(layer));
    if (!SaveAnalysedFile()) {
        // Not in the file, so not in the field either: a later save of the
        // project must not write it after all, and the tree shows none.
        const auto at = std::find(field->Layers.begin(), field->Layers.end(), added);
        if (at != field->Layers.end())
            field->Layers.erase(at);
        return false;
    }
    host_.LayerSaved(*field);
    return true;
}

CQelDatei* COfflineAnalysePart::AnalysedFile() const
{
    CQelArchiv* archive = Archive();
    return archive && archive->LoadedFile ? archive->LoadedFile : ProjectFile();
}

std::string COfflineAnalysePart::AnalysedFileName() const
{
    const CQelDatei* file = AnalysedFile();
    return file ? file->FileName : analysedFileName_;
}

bool COfflineAnalysePart::SaveAnalysedFile()
{
    CQelDatei* file = AnalysedFile();
    // A file that no longer holds the analysed field (another program
    // changed it and it was taken in again, which closed the field under the
    // run) would be written without it: nothing is saved. The close, done
    // when the run has ended, asks the user to open the field again.
    if (!file || !currentField_
        || std::find(file->Fields.begin(), file->Fields.end(), currentField_) == file->Fields.end())
        return false;
    return host_.SaveProjectFile(*file);
}

bool COfflineAnalysePart::RowShown(size_t row) const
{
    return row < ParamEditors.size() && ParamEditors[row] && ParamEditors[row]->Combo
           && !ParamEditors[row]->Combo->isHidden();
}
