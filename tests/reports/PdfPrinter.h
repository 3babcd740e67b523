#pragma once
// A printer that writes a PDF file, standing in for a printer of the
// system, and what poppler's pdfinfo reads back from the file.
#include <QPrinter>
#include <QString>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

inline std::unique_ptr<QPrinter> NewPdfPrinter(const std::string& pdf)
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(QString::fromStdString(pdf));
    return printer;
}

inline bool HavePdfInfo()
{
    return std::system("pdfinfo -v >/dev/null 2>&1") == 0;
}

// The first page's size in points as pdfinfo reports it; false when the
// file can't be read.
inline bool PdfPageSize(const std::string& pdf, double& width, double& height)
{
    const std::string command = "pdfinfo '" + pdf + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return false;
    // Read without the locale: pdfinfo writes a decimal point.
    auto number = [](const std::string& text, std::size_t& at, double& value) {
        at = text.find_first_of("0123456789", at);
        if (at == std::string::npos)
            return false;
        const auto result = std::from_chars(text.data() + at, text.data() + text.size(), value);
        at = static_cast<std::size_t>(result.ptr - text.data());
        return result.ec == std::errc();
    };
    bool found = false;
    char line[512];
    while (!found && std::fgets(line, sizeof line, pipe)) {
        const std::string text = line;
        std::size_t at = 0;
        found = text.rfind("Page size:", 0) == 0 && number(text, at, width) && number(text, at, height);
    }
    pclose(pipe);
    return found;
}
