// Degree of moisture over the records of the range: each record's shown
// layer converted into percent, shown with the fixed degree profile and,
// when the save row asks for it, saved as a new layer of the record.
#include "analysis/AnalysisRun.h"
#include "analysis/DegreeOfMoisture.h"
#include "analysis/OfflineAnalysePart.h"

#include "app/Optionen.h"
#include "data/FarbProfil.h"
#include "data/Messfeld.h"
#include "platform/StepProgress.h"
#include "views/InputValue.h"

#include <string>

namespace {

// Reads rows first .. first + count - 1 as numbers; false when one is none.
bool MoistureRowNumbers(const COfflineAnalysePart& page, size_t first, size_t count, double* values)
{
    for (size_t k = 0; k < count; ++k)
        if (!page.ParamEditors[first + k]->GetFloat(values[k]))
            return false;
    return true;
}

} // namespace

void CAnalysisRun::DegreeOfMoisture(int first, int last)
{
    COfflineAnalysePart& p = page_;
    const size_t rowCount = p.ParamEditors.size();
    CDegreeOfMoisture degree;
    // The save row: the saturation layout's row 1, the linear layout's row 4.
    size_t saveRow = 0;
    if (rowCount == 0)
        return;
    if (rowCount < 4) {
        double saturation = 0;
        // s = 0 relates to nothing: the method ends as for a text that is no
        // number.
        if (!MoistureRowNumbers(p, 0, 1, &saturation) || !degree.SetSaturation(saturation))
            return;
        saveRow = rowCount == 2 ? 1 : 0;
    } else {
        double a[4] = {};
        if (!MoistureRowNumbers(p, 0, 4, a) || !degree.SetLinear(a[0], a[1], a[2], a[3]))
            return;
        // Without a save row (an archive) the method converts and shows
        // without saving.
        saveRow = rowCount > 4 ? 4 : 0;
    }
    const int choice = saveRow ? SaveChoice(*p.ParamEditors[saveRow]) : 0;
    std::string typedName;
    if (saveRow)
        p.ParamEditors[saveRow]->GetString(typedName);

    const CFarbProfil profile = CDegreeOfMoisture::DegreeProfile();
    CFarbProfil& settings = *Optionen->ActiveColorProfile;
    for (int r = first; r <= last && !saveFailed_; ++r) {
        const StepProgress step(RecordWorkText());
        CMessfeld* field = VisitField(r);
        if (!field)
            continue;
        const std::string kept = settings.ToText();
        settings.Assign(profile);
        std::unique_ptr<CLayer> result = NewResultLayer(*field, profile, degree.ResultQuantity());
        {
            const ProgressSpan converting(0, 60);
            leftRange_ += degree.ConvertGrid(field->Values, result->Values);
        }
        if (choice != 0) {
            std::unique_ptr<CLayer> saved = NewResultLayer(*field, profile, degree.ResultQuantity());
            saved->Values = result->Values;
            if (choice == -1)
                saved->QuantityName = typedName;
            SaveRecordResult(r, std::move(saved));
        }
        p.ShowResultLayer(std::move(result));
        PutBackActiveProfile(kept);
        AfterRecord();
    }
}
