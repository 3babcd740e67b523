#include "reports/ExportNumbering.h"

#include "modules/TextLookup.h"
#include "platform/Dialogs.h"
#include "platform/FileIO.h"
#include "platform/Files.h"
#include "platform/SystemInfo.h"
#include "reports/BitmapFile.h"
#include "reports/SystemReason.h"

#include <QImage>

#include <cstdio>

namespace {

constexpr int kExportNotWritableText = 718;
constexpr int kLastExportNumber = 9999;

// Names the file that could not be written (the folder when no number was
// left) and the system's reason the failed write left.
void ExportNumberingFailed(const std::string& path, const std::string& folder)
{
    ShowMessage(GetText(kExportNotWritableText) + "\r\n" + (path.empty() ? folder : path) + ReasonLine());
}

} // namespace

std::string NextExportFileName(std::string_view folder, std::string_view base, std::string_view extension)
{
    std::string prefix(folder);
    if (!prefix.empty() && prefix.back() != '/')
        prefix += '/';
    prefix += base;
    for (int n = 1; n <= kLastExportNumber; ++n) {
        char digits[8];
        std::snprintf(digits, sizeof digits, "%04d", n);
        std::string candidate = prefix + digits + std::string(extension);
        if (!FileExists(candidate))
            return candidate;
    }
    return {};
}

bool WriteExportText(const std::string& folder, std::string_view base, const std::string& text, std::string& path)
{
    path = NextExportFileName(folder, base, ".txt");
    SetLastOSError(0);
    if (path.empty() || !WriteFileAtomic(path, text)) {
        ExportNumberingFailed(path, folder);
        return false;
    }
    return true;
}

bool WriteExportBitmap(const std::string& folder, std::string_view base, const QImage& image, std::string& path)
{
    path = NextExportFileName(folder, base, ".bmp");
    SetLastOSError(0);
    if (path.empty() || !WriteBitmapFile(image, path)) {
        ExportNumberingFailed(path, folder);
        return false;
    }
    return true;
}
