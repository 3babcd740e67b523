#include "reports/PictureFile.h"

#include "platform/FileIO.h"
#include "platform/SystemInfo.h"
#include "reports/BitmapFile.h"
#include "reports/SystemReason.h"

#include <QImage>

#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <sys/stat.h>

namespace {

const char* const kPictureTooLarge = "picture too large";
// The largest picture file read: a bitmap of the most pixels a picture may
// have, at four bytes a pixel, with its headers.
constexpr unsigned long long MaxPictureFileBytes = static_cast<unsigned long long>(MaxBitmapPixels) * 4 + (1u << 16);

// libjpeg's default error handler ends the process: ours jumps back to the
// decoder with the library's message.
struct JpegErrorJump {
    jpeg_error_mgr Manager;
    std::jmp_buf Back;
    char Message[JMSG_LENGTH_MAX];
};

void JpegErrorExit(j_common_ptr info)
{
    auto* jump = reinterpret_cast<JpegErrorJump*>(info->err);
    (*info->err->format_message)(info, jump->Message);
    std::longjmp(jump->Back, 1);
}

void JpegSilentWarning(j_common_ptr, int) {}

// The decoding itself, in a frame without C++ objects that need destructors,
// so a jump out of libjpeg leaves nothing behind. Returns 0 on success, 1 on
// a libjpeg error (message in jump), 2 for a picture too large.
int DecodeJpeg(const unsigned char* bytes, unsigned long length, JpegErrorJump& jump, QImage* image)
{
    jpeg_decompress_struct info;
    info.err = jpeg_std_error(&jump.Manager);
    jump.Manager.error_exit = JpegErrorExit;
    jump.Manager.emit_message = JpegSilentWarning;
    if (setjmp(jump.Back)) {
        jpeg_destroy_decompress(&info);
        return 1;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes, length);
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_RGB;
    if (info.image_width == 0 || info.image_height == 0
        || static_cast<long long>(info.image_width) * info.image_height > MaxBitmapPixels) {
        jpeg_destroy_decompress(&info);
        return 2;
    }
    jpeg_start_decompress(&info);
    // The picture is allocated before any jump can come from the scanlines;
    // it lives in the caller.
    *image = QImage(static_cast<int>(info.output_width), static_cast<int>(info.output_height),
                    QImage::Format_RGB888);
    if (image->isNull()) {
        jpeg_destroy_decompress(&info);
        return 2;
    }
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = image->scanLine(static_cast<int>(info.output_scanline));
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return 0;
}

std::string UpperExtension(const std::string& path)
{
    const std::size_t dot = path.find_last_of('.');
    const std::size_t slash = path.find_last_of("/\\");
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return std::string();
    std::string extension = path.substr(dot);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return extension;
}

} // namespace

bool ReadJpeg(const std::string& bytes, QImage& image, std::string& error)
{
    JpegErrorJump jump{};
    QImage decoded;
    const int result = DecodeJpeg(reinterpret_cast<const unsigned char*>(bytes.data()),
                                  static_cast<unsigned long>(bytes.size()), jump, &decoded);
    if (result == 1) {
        error = jump.Message;
        return false;
    }
    if (result == 2) {
        error = kPictureTooLarge;
        return false;
    }
    image = decoded.convertToFormat(QImage::Format_RGB32);
    return true;
}

bool ReadPictureFile(const std::string& path, QImage& image, std::string& error)
{
    // A file larger than the largest bitmap a picture may have is not read:
    // it would only hold the window and fill the memory.
    struct stat st {};
    const bool tooLarge = ::stat(NativePath(path).c_str(), &st) == 0 && S_ISREG(st.st_mode)
                          && static_cast<unsigned long long>(st.st_size) > MaxPictureFileBytes;
    std::string bytes;
    SetLastOSError(0);
    if (!tooLarge && !ReadWholeFile(path, bytes)) {
        SetLastOSError(errno ? errno : EIO);
        error = InterfaceText("Die Bilddatei konnte nicht gelesen werden:", "The picture file could not be read:")
                + "\r\n" + path + ReasonLine();
        return false;
    }
    const std::string extension = UpperExtension(path);
    std::string detail;
    if (!tooLarge && (extension == ".JPG" || extension == ".JPEG" ? ReadJpeg(bytes, image, detail)
                                                                  : ReadBitmap(bytes, image)))
        return true;
    if (tooLarge || detail == kPictureTooLarge)
        error = InterfaceText("Das Bild ist zu gro\xDF f\xFCr ein Reportelement:",
                             "The picture is too large for a report element:");
    else
        error = InterfaceText("Die Datei ist kein lesbares Bild (BMP oder JPEG):",
                             "The file is no readable picture (BMP or JPEG):");
    error += "\r\n" + path;
    return false;
}
