// What the program looks for beside the report folders when it starts and
// when it opens a report (what interrupted saves and pool steps left): only
// what its own record proves its own is touched. Folders planted by hand
// with contents of their own (records naming folders elsewhere, folders
// shaped like the program's buffers, staging or backup folders, holding
// the user's files, a running copy's save) change nothing anywhere; those
// that look like the program's leftovers are named.
#include "tests/reports/ReportFolderFixture.h"

#include "reports/OwnLeftovers.h"

#include <sys/file.h>
#include <sys/stat.h>

#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class ReportLeftovers : public ReportFolderGuard {
public:
    // The planted kinds and the roads below reach the part as the test does.
    using ReportFolderGuard::MakePart;
    using ReportFolderGuard::Part;

protected:
    void SetUp() override
    {
        ReportFolderGuard::SetUp();
        Mine = WriteTextReport("Report0001_mine");
        WriteTestFile(Mine + "/notes.doc", "the user's own");
        Elsewhere = Tmp / "elsewhere";
        Other = WriteTextReport(Elsewhere + "/Report0009_other");
        Received = Tmp / "dl";
        Got = WriteTextReport(Received + "/Report0005_x");
    }

public:

    // Every file, link and folder below the test's folders, with its bytes
    // (a link: where it leads).
    std::map<std::string, std::string> Tree() const
    {
        std::map<std::string, std::string> tree;
        for (const std::string& top : {Reports, Elsewhere, Received})
            for (const auto& entry : fs::recursive_directory_iterator(top)) {
                const fs::file_status status = entry.symlink_status();
                tree[entry.path().string()] = fs::is_symlink(status)     ? "-> " + fs::read_symlink(entry.path()).string()
                                              : fs::is_directory(status) ? std::string("<folder>")
                                                                         : ReadTestFile(entry.path().string());
            }
        return tree;
    }

    // A folder of the program's records in the program's own form, as a
    // save writes it into its buffer: the buffer's name and identity, the
    // report folder's name and identity, its name after the save.
    static std::string SaveRecordOf(const std::string& buffer, const std::string& folder)
    {
        return ExtractFileName(buffer) + "|" + IdentityOf(buffer, true) + "\r\n" + ExtractFileName(folder) + "|"
               + IdentityOf(folder, true) + "\r\n" + ExtractFileName(folder) + "\r\n";
    }

    std::string Mine, Elsewhere, Other, Received, Got;
};

// A file planted by hand, its folders made first.
void Plant(const std::string& path, const std::string& bytes)
{
    ForceDirectories(ExtractFilePath(path));
    WriteTestFile(path, bytes);
}

// One kind of leftover planted by hand into a folder (at) beside reports.
struct Planted {
    const char* kind;
    const char* name; // the folder planted
    bool named;       // it looks like the program's and is named
    std::function<void(ReportLeftovers&, const std::string& at, const std::string& report)> plant;
    bool pool = false; // a pool step's, looked for at the start in the pool's folder only
};

const Planted Plants[] = {
    {"a marker naming a report elsewhere", "Evil", true,
     [](ReportLeftovers& t, const std::string& at, const std::string&) {
         Plant(at + "/Evil/saving.lst", t.Other + "\r\n" + t.Other + "\r\n");
     }},
    {"a buffer whose journal names two other folders", "Report_BufferZ", true,
     [](ReportLeftovers& t, const std::string& at, const std::string& report) {
         Plant(at + "/Report_BufferZ/root.rpt", ReadTestFile(report + "/root.rpt"));
         Plant(at + "/Report_BufferZ/replacing.lst", t.Other + "\r\n" + report + "\r\n");
     }},
    {"a journal with a kept root.rpt of its own", "Report_Buffer", true,
     [](ReportLeftovers& t, const std::string& at, const std::string&) {
         Plant(at + "/Report_Buffer/root.rpt", "new");
         Plant(at + "/Report_Buffer/replacing.lst", t.Other + "\r\n" + t.Other + "\r\n");
         Plant(at + "/Report_Buffer/replaced/root.rpt", "text of its own");
         Plant(at + "/Report_Buffer/replaced/resource0001.txt", "text of its own");
     }},
    {"a record in the program's form copied from another folder", "Report_Buffer4", true,
     [](ReportLeftovers&, const std::string& at, const std::string& report) {
         // Written in one folder, then the folder copied: the copy is not
         // the folder the record names.
         const std::string first = at + "/Report_Buffer9";
         ForceDirectories(first);
         Plant(first + "/saving.lst", ReportLeftovers::SaveRecordOf(first, report));
         Plant(first + "/root.rpt", "new");
         fs::copy(first, at + "/Report_Buffer4", fs::copy_options::recursive);
         fs::remove_all(first);
     }},
    {"a journal in the program's form whose folder is a copy", "Report_Buffer5", true,
     [](ReportLeftovers&, const std::string& at, const std::string& report) {
         const std::string first = at + "/Report_Buffer5";
         ForceDirectories(first);
         Plant(first + "/root.rpt", "new");
         Plant(first + "/replaced/root.rpt", "older text");
         std::string record = ReportLeftovers::SaveRecordOf(first, report);
         record += "root.rpt|1:1|" + IdentityOf(report + "/root.rpt") + "|0|0|0\r\n";
         fs::rename(first, at + "/Report_Buffer5x");
         fs::copy(at + "/Report_Buffer5x", first, fs::copy_options::recursive);
         fs::remove_all(at + "/Report_Buffer5x");
         Plant(first + "/replacing.lst", record);
     }},
    {"a staging-shaped folder of the user's", "resources.tmpbackup", false,
     [](ReportLeftovers&, const std::string& at, const std::string&) {
         Plant(at + "/resources.tmpbackup/thesis.docx", "thesis");
         Plant(at + "/resources.tmpbackup/photo.jpg", "photo");
     }},
    {"a pool-staging-shaped folder of the user's", "resource0001.txt.tmpAb12Cd", false,
     [](ReportLeftovers&, const std::string& at, const std::string&) {
         Plant(at + "/resource0001.txt.tmpAb12Cd/resource0001.txt", "mine");
         Plant(at + "/resource0001.txt.tmpAb12Cd/thesis.docx", "thesis");
     }},
    {"a pool step's record copied from another folder", "resource0002.txt.tmpQq11Qq", true,
     [](ReportLeftovers&, const std::string& at, const std::string& report) {
         const std::string folder = at + "/resource0002.txt.tmpQq11Qq";
         Plant(folder + "/pool.lst", "resource0002.txt.tmpQq11Qq|1:1\r\nadd\r\n");
         Plant(folder + "/placed.lst", IdentityOf(report + "/resource0001.txt") + "\r\n");
     },
     true},
    {"a hidden backup of a report", ".backup.old", false,
     [](ReportLeftovers&, const std::string& at, const std::string& report) {
         fs::copy(report, at + "/." + ExtractFileName(report) + ".old", fs::copy_options::recursive);
         fs::copy(report, at + "/." + ExtractFileName(report) + ".old12", fs::copy_options::recursive);
     }},
    {"a buffer-named folder of the user's", "Report_Buffer7", false,
     [](ReportLeftovers&, const std::string& at, const std::string&) {
         Plant(at + "/Report_Buffer7/thesis.docx", "thesis");
         Plant(at + "/Report_Buffer7/resource0001.txt", "mine");
     }},
};

// A save another copy of the program is running: its buffer held, its
// journal proved and naming the report, its way back one that would put
// older text over root.rpt.
struct RunningSave {
    explicit RunningSave(const std::string& at, const std::string& report)
    {
        const std::string buffer = at + "/Report_Buffer3";
        ForceDirectories(buffer);
        Plant(buffer + "/root.rpt", "new");
        Plant(buffer + "/replaced/root.rpt", "older text");
        fd = ::open(buffer.c_str(), O_RDONLY | O_DIRECTORY);
        ::flock(fd, LOCK_EX);
        std::string record = ExtractFileName(buffer) + "|" + IdentityOf(buffer, true) + "\r\n" + ExtractFileName(report)
                             + "|" + IdentityOf(report, true) + "\r\n" + ExtractFileName(report) + "\r\n";
        record += "root.rpt|1:1|" + IdentityOf(report + "/root.rpt") + "|0|0|0\r\n";
        Plant(buffer + "/replacing.lst", record);
    }
    ~RunningSave() { ::close(fd); }
    int fd = -1;
};

TEST_F(ReportLeftovers, PlantedFoldersChangeNothingAnywhereAndThoseLikeTheProgramsAreNamed)
{
    struct Road {
        const char* name;
        bool received; // planted beside a report received from elsewhere
        std::function<void(ReportLeftovers&)> look;
    };
    const Road roads[] = {
        {"the next start", false,
         [](ReportLeftovers& t) {
             t.Part.reset();
             t.MakePart();
         }},
        {"opening a report", false, [](ReportLeftovers& t) { EXPECT_TRUE(t.Part->OpenReport(t.Mine)); }},
        {"opening a received report", true, [](ReportLeftovers& t) { EXPECT_TRUE(t.Part->OpenReport(t.Got)); }},
    };
    int runs = 0;
    for (const Road& road : roads)
        for (const Planted& plant : Plants) {
            SCOPED_TRACE(std::string(road.name) + ", " + plant.kind);
            const std::string at = road.received ? Received : Reports;
            const std::string report = road.received ? Got : Mine;
            plant.plant(*this, at, report);
            const std::map<std::string, std::string> before = Tree();
            Dialogs.Clear();
            road.look(*this);
            EXPECT_EQ(Tree(), before) << "nothing anywhere changed";
            const bool named = plant.named && (!plant.pool || (!road.received && std::string(road.name) == "the next start"));
            std::vector<std::string> told = Messages();
            if (named) {
                ASSERT_EQ(told.size(), 1u);
                EXPECT_TRUE(Has(told[0], "cannot be proved")) << told[0];
                EXPECT_TRUE(Has(told[0], at + "/" + plant.name)) << told[0];
            } else {
                EXPECT_TRUE(told.empty()) << told.back();
            }
            if (Part->CurrentReport) {
                // A received report is offered for import: declined.
                if (road.received)
                    Answer(2);
                CloseWithoutSaving();
            }
            for (const auto& entry : fs::directory_iterator(at))
                if (entry.path().string() != report)
                    fs::remove_all(entry.path());
            ++runs;
        }
    std::cout << "planted leftovers: " << runs << " runs\n";
}

// A save of another copy of the program that runs while this one starts or
// opens the report: its buffer and the report stay as they are, and
// nothing is said.
TEST_F(ReportLeftovers, ARunningCopysSaveIsLeftAlone)
{
    for (const bool opening : {false, true}) {
        SCOPED_TRACE(opening ? "opening" : "start");
        const RunningSave other(Reports, Mine);
        const std::map<std::string, std::string> before = Tree();
        Dialogs.Clear();
        if (opening) {
            EXPECT_TRUE(Part->OpenReport(Mine));
            CloseWithoutSaving();
        } else {
            Part.reset();
            MakePart();
        }
        EXPECT_EQ(Tree(), before);
        EXPECT_TRUE(Messages().empty()) << Messages().back();
    }
}

} // namespace
