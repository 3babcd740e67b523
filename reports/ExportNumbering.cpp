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

namespace {

// The export file of number n (1 to 9999).
std::string ExportFileName(std::string_view folder, std::string_view base, int n, std::string_view extension)
{
    std::string name(folder);
    if (!name.empty() && name.back() != '/')
        name += '/';
    char digits[8];
    std::snprintf(digits, sizeof digits, "%04d", n);
    return name.append(base).append(digits).append(extension);
}

// Writes bytes into the first numbered file no file holds when the export
// is complete: a file another program makes under the chosen name while
// the export is written stays, and the export takes the next number.
bool WriteExport(const std::string& folder, std::string_view base, std::string_view extension,
                 const std::string& bytes, std::string& path)
{
    SetLastOSError(0);
    auto name = [&](int i) { return i < kLastExportNumber ? ExportFileName(folder, base, i + 1, extension) : std::string(); };
    if (!bytes.empty() && WriteNewFile(name, bytes, path))
        return true;
    ExportNumberingFailed(path, folder);
    return false;
}

} // namespace

std::string NextExportFileName(std::string_view folder, std::string_view base, std::string_view extension)
{
    for (int n = 1; n <= kLastExportNumber; ++n) {
        std::string candidate = ExportFileName(folder, base, n, extension);
        if (!FileExists(candidate))
            return candidate;
    }
    return {};
}

bool WriteExportText(const std::string& folder, std::string_view base, const std::string& text, std::string& path)
{
    return WriteExport(folder, base, ".txt", text, path);
}

bool WriteExportBitmap(const std::string& folder, std::string_view base, const QImage& image, std::string& path)
{
    return WriteExport(folder, base, ".bmp", BitmapBytes(image), path);
}
