#include "reports/Report.h"

#include "modules/FolderHelpers.h"
#include "platform/Files.h"

bool CReport::Load(const std::string& folder)
{
    const std::string root = AddTrailingBackslash(folder) + RootFileName;
    if (!FileExists(root))
        return false;
    Folder = AddTrailingBackslash(folder);
    return true;
}
