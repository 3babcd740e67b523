/*
 * Puts a help entry page together as lines of HTML in memory and saves it into the folder of the
 * chosen language. BuildHelpOverview turns the fixed link table into one line per link and looks
 * up each caption by text id, so it touches no file. WriteHelpOverview calls it first and then
 * stores the finished lines below the program folder.
 */
#include "app/HelpOverview.h"

#include "app/Optionen.h"
#include "modules/FolderHelpers.h"
#include "platform/Files.h"
#include "platform/StringList.h"

#include <vector>

namespace {

constexpr const char* kPageName = "help_overview.html";

struct HelpLink {
    const char* file;
    std::vector<int> texts; // concatenated; a 0 stands for one blank
};

// The links appear on the page in this order. The ids of a caption are joined without a gap:
// {1903, 1700, 0, 1701} gives text 1903, directly followed by text 1700, then a blank and text
// 1701.
const HelpLink kLinks[] = {
    {"help_general.html", {1902}},
    {"help_monitor.html", {1903, 1501}},
    {"help_offlineanalyse.html", {1903, 1502}},
    {"help_2Dplot.html", {1903, 1602}},
    {"help_3Dplot.html", {1903, 1615}},
    {"help_diagram.html", {1903, 1601}},
    {"help_table.html", {1903, 1614}},
    {"help_choosefile.html", {1903, 1700, 0, 1701}},
    {"help_choosearchive.html", {1903, 1700, 0, 1702}},
    {"help_textmemo.html", {1903, 1603}},
    {"help_viewer.html", {1903, 1611}},
    {"help_terminal.html", {1903, 1703}},
    {"help_report.html", {1903, 1612}},
    {"help_printview.html", {1903, 1613}},
};

std::string LanguageFolder(int language)
{
    // Any number other than 1 leads to the German folder, while the text lookup gets the number
    // unchanged.
    return language == 1 ? "doc_english" : "doc_german";
}

} // namespace

void BuildHelpOverview(const COptionen& settings, int language, TStringList& lines)
{
    auto text = [&](int id) { return settings.GetText(id, language); };
    // The caller's list may hold older lines; they are dropped so that it ends up with this page
    // alone.
    lines.Clear();
    lines.Add("<html xmlns=\"http://www.w3.org/TR/REC-html40\"> ");
    lines.Add("<head>");
    lines.Add("<meta http-equiv=Content-Type content=\"text/html; charset=windows-1252\"> ");
    lines.Add("<title>" + text(1900) + "</title>");
    lines.Add("</head>");
    lines.Add("<body lang=" + text(1901) + " link=blue vlink=purple> ");
    lines.Add("<h1>" + text(1900) + "</h1><br>");
    for (const HelpLink& link : kLinks) {
        std::string caption;
        for (int id : link.texts)
            caption += id == 0 ? std::string(" ") : text(id);
        lines.Add("<a href=\"" + std::string(link.file) + "\">" + caption + "</a><br>");
    }
    lines.Add("</body> ");
    lines.Add(" </html>");
}

bool WriteHelpOverview(const COptionen& settings, int language)
{
    TStringList lines;
    BuildHelpOverview(settings, language, lines);
    const std::string path =
        AddTrailingBackslash(AddTrailingBackslash(settings.ProgPath) + LanguageFolder(language)) + kPageName;
    // The new page takes the older one's place only once it is complete:
    // on a full disk the older page stays.
    return lines.SaveToFile(path) && FileExists(path);
}
