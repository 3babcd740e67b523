/*
 * Answers the data model's questions with built-in defaults until other services are installed.
 * DataEnv() hands out the object last given to SetDataServices, or the defaults after nullptr.
 * Only the pointer is kept, so an installed object must outlive its use.
 */
#include "data/DataServices.h"

#include "modules/MaterialTable.h"
#include "modules/QuantityCatalogue.h"

namespace {

const DataServices defaultServices;
const DataServices* installed = nullptr;

std::string Trimmed(const std::string& s)
{
    size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= ' ')
        ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ')
        --e;
    return s.substr(b, e - b);
}

} // namespace

std::string DataServices::QuantityText(int quantity, int field) const
{
    return LookupQuantityText(quantity, field, Language());
}

int DataServices::FindMaterial(const std::string& name) const
{
    // The built-in table only; the settings add their own material records.
    const int languages[2] = {2, 1};
    // German names are searched before English ones, and the first match wins. Only the table's
    // text is trimmed: a name passed with blanks around it finds nothing.
    for (int language : languages) {
        for (int id = 1; id < MaterialTableCount; ++id) {
            if (Trimmed(LookupMaterialText(id, language)) == name)
                return id;
        }
    }
    if (name == "Feuchteindex" || name == "Moist.-Index")
        return 12;
    return -1;
}

void DataServices::ShowMessage(const std::string&) const {}

bool DataServices::AskYesNo(const std::string&, const std::string&) const
{
    return true;
}

void SetDataServices(const DataServices* services)
{
    installed = services;
}

const DataServices& DataEnv()
{
    return installed ? *installed : defaultServices;
}
