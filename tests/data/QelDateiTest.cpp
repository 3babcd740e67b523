#include "data/QelDatei.h"

#include "platform/Errors.h"
#include "platform/Files.h"
#include "tests/data/DataTestSupport.h"
#include "tests/support/LocaleGuard.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

namespace {

CMessfeld* NewField(const std::string& name, int columns = 3, int rows = 2)
{
    auto* f = new CMessfeld;
    MakeField(*f, columns, rows);
    f->Name = name;
    return f;
}

// A project file text of the given fields, written by an object without a file.
std::string ProjectText(std::initializer_list<std::string> names, int version = 322)
{
    CQelDatei p("");
    p.Version = version;
    for (const auto& name : names)
        p.AddField(NewField(name));
    return p.ToText();
}

// The same text as it reads back and is written again: its fields carry the
// file's version, so that saving gives it back byte for byte.
std::string StableProjectText(const TempDir& dir, std::initializer_list<std::string> names)
{
    const std::string path = dir / "stabil.qel";
    WriteTestFile(path, ProjectText(names));
    return CQelDatei(path).ToText();
}

// The headers of the given fields (blocks of 10 lines from line 2) lose their
// type, so that those blocks do not read.
void BreakFields(TStringList& lines, std::initializer_list<int> fields)
{
    for (int f : fields) {
        std::string header = lines[2 + 10 * f];
        header.replace(header.find("|0|0|"), 5, "|x|0|");
        lines.Put(2 + 10 * f, header);
    }
}

TEST(QelDatei, MissingPathCreatesAnEmptyProject)
{
    TempDir dir;
    CQelDatei p(dir / "neu.qel");
    EXPECT_EQ(p.Version, 322);
    EXPECT_TRUE(p.Fields.empty());
    EXPECT_EQ(ReadTestFile(dir / "neu.qel"), "322 0\r\n");

    CQelDatei nameless("");
    EXPECT_EQ(nameless.Version, 322);
    EXPECT_FALSE(nameless.Save());
}

TEST(QelDatei, FirstLineBelow300IsTheOldFormatAndIsNeverWrittenOver)
{
    TempDir dir;
    for (const std::string content : {"abc\r\n", "0\r\n", " 322 1\r\nA|2|\r\n"}) {
        const std::string path = dir / "alt.qel";
        WriteTestFile(path, content);
        CQelDatei p(path);
        EXPECT_EQ(p.Version, 250) << content;
        EXPECT_TRUE(p.Fields.empty());
        EXPECT_FALSE(p.Save());
        EXPECT_FALSE(p.AddField());
        EXPECT_EQ(ReadTestFile(path), content);
        // Saved elsewhere, it becomes a current project file.
        ASSERT_TRUE(p.Save(dir / "kopie.qel"));
        EXPECT_EQ(ReadTestFile(dir / "kopie.qel"), "322 0\r\n\r\n");
    }
}

TEST(QelDatei, IndexLineAndBlocks)
{
    TempDir dir;
    CQelDatei memory("");
    ASSERT_TRUE(memory.AddField(NewField("A")));
    CMessfeld* b = new CMessfeld;
    b->Init(0, 0, 0, 1, nullptr, false);
    b->Name = "B";
    ASSERT_TRUE(memory.AddField(b));
    const std::string text = memory.ToText();
    const TStringList lines = LinesOf(text);
    EXPECT_EQ(lines[0], "322 2");
    EXPECT_EQ(lines[1], "A|2|B|12|");
    EXPECT_EQ(lines.Count(), 19);
    EXPECT_EQ(lines[12].substr(0, 2), "B|");

    for (const std::string index : {"A|2|B|12|", "A|2|B|12"}) {
        std::string changed = text;
        changed.replace(changed.find("A|2|B|12|"), 9, index);
        WriteTestFile(dir / "p.qel", changed);
        CQelDatei p(dir / "p.qel");
        ASSERT_EQ(p.Fields.size(), 2u) << index;
        EXPECT_EQ(p.Fields[0]->Name, "A");
        EXPECT_EQ(p.Fields[1]->Name, "B");
        EXPECT_FALSE(p.NotFullyRead);
    }
}

TEST(QelDatei, ReadWriteReadIsIdenticalByteForByte)
{
    TempDir dir;
    for (const auto& settings : {FormatSettings::English(), FormatSettings::German()}) {
        LocaleGuard guard(settings);
        const std::string path = dir / (std::string("r") + settings.DecimalSeparator + ".qel");
        {
            CQelDatei p(path);
            CMessfeld* f = NewField("Wand \xE4\xF6\xFC");
            f->Values[0][1] = 12.5;
            f->Memo = "Notiz";
            ASSERT_TRUE(p.AddField(f));
            ASSERT_TRUE(p.AddField(NewField("Decke", 4, 3)));
        }
        // Fields read from a file of version 322 carry that version and are
        // written with its tagged fields; from then on the text is stable.
        CQelDatei read(path);
        ASSERT_TRUE(read.Save());
        const std::string first = ReadTestFile(path);
        EXPECT_EQ(first.substr(0, 7), "322 2\r\n");
        CQelDatei again(path);
        ASSERT_TRUE(again.Save());
        EXPECT_EQ(ReadTestFile(path), first);
        CQelDatei third(path);
        EXPECT_EQ(third.ToText(), first);
        EXPECT_EQ(third.Fields[0]->Values[0][1], 12.5);
        EXPECT_EQ(third.Fields[0]->Name, "Wand \xE4\xF6\xFC");
    }
}

// Fields nobody changed are written back as the file held them when another
// field of the project is saved: a field of one column, which reading pads
// to two, keeps its one column, and a layer without a description does not
// get the catalogue's; the field that was changed is written anew.
TEST(QelDatei, UntouchedFieldsAreWrittenBackAsTheyWereRead)
{
    LocaleGuard guard(FormatSettings::English());
    const std::string head = "|Estrich|0|0|Keller|45000|||2147483649|2147483649|2147483649|2147483649|2147483649|"
                             "2147483649|3#6#0|1#6#";
    const std::vector<std::string> streifen = {
        "Streifen" + head, "0 500 0 0", "0 ", "0 500 ", "1.5 2 ", "16777215 ", "0|Name|Einheit||0|-1|0|45000|0", "0"};
    const std::vector<std::string> verlauf = {
        "Verlauf" + head, "100 500 0 0", "0 100 ", "0 500 ", "1 2 ", "3 4 ", "16777215 ",
        "0|Name|Einheit||0|-1|0|45000|0", "0"};
    const std::vector<std::string> bad = {
        "Bad" + head, "100 500 0 0", "0 100 ", "0 500 ", "5 6 ", "7 8 ", "16777215 ",
        "0|Name|Einheit|Beschreibung|0|-1|0|45000|0", "0"};
    const auto block = [](const std::vector<std::string>& lines) {
        std::string text;
        for (const std::string& l : lines)
            text += l + "\r\n";
        return text;
    };
    const std::string untouched = block(streifen) + block(verlauf);
    TempDir dir;
    const std::string path = dir / "p.qel";
    WriteTestFile(path, "322 3\r\nStreifen|2|Verlauf|10|Bad|19|\r\n" + untouched + block(bad));

    {
        CQelDatei project(path);
        ASSERT_EQ(project.Fields.size(), 3u);
        ASSERT_EQ(project.Fields[0]->Columns, 2); // padded for the views
        ASSERT_FALSE(project.Fields[1]->Layers[0]->QuantityDescription.empty());
        project.Fields[2]->Location = "Bad oben";
        ASSERT_TRUE(project.Save());
    }
    const std::string saved = ReadTestFile(path);
    EXPECT_EQ(saved.substr(0, 7 + 31 + untouched.size()), "322 3\r\nStreifen|2|Verlauf|10|Bad|19|\r\n" + untouched);
    CQelDatei back(path);
    ASSERT_EQ(back.Fields.size(), 3u);
    EXPECT_EQ(back.Fields[2]->Location, "Bad oben");
    EXPECT_EQ(back.Fields[2]->Layers[0]->Values[1][1], 8);
    EXPECT_EQ(back.Fields[0]->Layers[0]->Values[0][0], 1.5);

    // A change of the field itself is written.
    back.Fields[0]->SelectLayer(0);
    back.Fields[0]->Values[0][0] = 9.5;
    ASSERT_TRUE(back.Save());
    CQelDatei third(path);
    EXPECT_EQ(third.Fields[0]->Layers[0]->Values[0][0], 9.5);
    EXPECT_EQ(third.Fields[1]->Layers[0]->QuantityDescription, back.Fields[1]->Layers[0]->QuantityDescription);
    EXPECT_NE(ReadTestFile(path).find(block(verlauf)), std::string::npos);
}

// Blocks that another writer put in a form of its own ("10.0" for 10) go
// back as the file held them when another field of the project is saved,
// whatever share of the file they make up (most of it, or one block among
// fields this program wrote) and whatever line ends the file has: each line
// then ends in CR LF, as every line this program writes.
TEST(QelDatei, BlocksOfAnotherWritersFormGoBackAsReadWhateverTheirShareAndLineEnds)
{
    LocaleGuard guard(FormatSettings::English());
    struct Case {
        const char* name;
        int foreign; // the first blocks in the other writer's form
        const char* lineEnd;
    };
    const Case cases[] = {{"most of the file", 5, "\r\n"}, {"one block among many", 1, "\r\n"}, {"lines ending in LF", 3, "\n"}};
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Six fields of 3 columns: a block is its header, the dimensions, two
        // rulers, three values lines and the layer's three closing lines.
        const std::string text = ProjectText({"F0", "F1", "F2", "F3", "F4", "F5"});
        std::vector<std::string> lines;
        for (std::size_t at = 0; at < text.size();) {
            const std::size_t end = text.find("\r\n", at);
            lines.push_back(text.substr(at, end - at));
            at = end + 2;
        }
        const int blockLines = (static_cast<int>(lines.size()) - 2) / 6;
        ASSERT_EQ(blockLines, 10);
        std::vector<std::string> foreignBlocks;
        for (int b = 0; b < c.foreign; ++b) {
            std::string block;
            for (int l = 0; l < blockLines; ++l) {
                std::string& line = lines[static_cast<std::size_t>(2 + b * blockLines + l)];
                if (l >= 4 && l < 7) {
                    std::string widened;
                    for (std::size_t at = 0; at < line.size(); ++at)
                        widened += line[at] == ' ' ? std::string(".0 ") : std::string(1, line[at]);
                    line = widened;
                }
                block += line + "\r\n";
            }
            foreignBlocks.push_back(block);
        }
        std::string file;
        for (const std::string& line : lines)
            file += line + c.lineEnd;
        const std::string path = dir / (std::string("p") + std::to_string(c.foreign) + ".qel");
        WriteTestFile(path, file);
        {
            CQelDatei project(path);
            ASSERT_EQ(project.Fields.size(), 6u);
            EXPECT_EQ(project.Fields[0]->Layers[0]->Values[2][1], 21);
            project.Fields[5]->Name = "G";
            ASSERT_TRUE(project.Save());
        }
        const std::string saved = ReadTestFile(path);
        for (const std::string& block : foreignBlocks)
            EXPECT_NE(saved.find(block), std::string::npos) << block;
        EXPECT_EQ(saved.find('\n'), saved.find("\r\n") + 1);
        EXPECT_EQ(std::count(saved.begin(), saved.end(), '\n'), std::count(saved.begin(), saved.end(), '\r'));
        const CQelDatei back(path);
        ASSERT_EQ(back.Fields.size(), 6u);
        EXPECT_EQ(back.Fields[5]->Name, "G");
        for (const CMessfeld* field : back.Fields)
            EXPECT_EQ(field->Layers[0]->Values[1][1], 11);
    }
}

// The memo the format dialog stores and the origin corner a join sets are
// written with the field, whatever format the field and its project came
// with: a field made new (version 321) or read from a file of the formats
// 320 and 321 keeps them, and such a file then says 322. A field of a
// version-300 file keeps them and its file its format.
TEST(QelDatei, OriginCornerAndMemoSurviveASaveInEveryFormat)
{
    struct Case {
        int fileVersion;
        bool madeNew; // else read from the file
        unsigned flags;
        const char* memo;
        const char* firstLine;
    };
    const Case cases[] = {
        {321, true, 1, "typed memo", "322 1"},
        {321, false, 2, "", "322 1"},
        {320, false, 0, "erste[NL]zweite", "322 1"},
        {322, true, 3, "typed memo", "322 1"},
        {300, false, 1, "", "300 1"},
        {321, false, 0, "", "321 1"},
    };
    TempDir dir;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.fileVersion) + (c.madeNew ? " new" : " read") + " flags "
                     + std::to_string(c.flags) + " memo '" + c.memo + "'");
        const std::string path = dir / ("f" + std::to_string(n++) + ".qel");
        {
            CQelDatei made(path);
            made.Version = c.fileVersion;
            if (!c.madeNew) {
                // A field as read from a file of that version.
                CMessfeld* read = NewField("Feld");
                read->Version = c.fileVersion;
                ASSERT_TRUE(made.AddField(read));
            }
            ASSERT_TRUE(made.Save());
        }
        CQelDatei project(path);
        ASSERT_EQ(project.Version, c.fileVersion);
        if (c.madeNew) {
            ASSERT_TRUE(project.AddField(NewField("Feld")));
        }
        ASSERT_EQ(project.Fields.size(), 1u);
        CMessfeld& field = *project.Fields[0];
        field.Flags = c.flags;
        field.Memo = c.memo;
        ASSERT_TRUE(project.Save());

        EXPECT_EQ(ReadTestFile(path).substr(0, 7), std::string(c.firstLine) + "\r\n");
        CQelDatei back(path);
        ASSERT_EQ(back.Fields.size(), 1u);
        EXPECT_EQ(back.Fields[0]->Flags, c.flags);
        EXPECT_EQ(back.Fields[0]->Memo, c.memo);
        EXPECT_EQ(back.Fields[0]->Values, field.Values);
        EXPECT_EQ(back.Fields[0]->XRuler, field.XRuler);
    }
}

TEST(QelDatei, ShortCountAndForeignVersion)
{
    TempDir dir;
    std::string text = ProjectText({"A", "B"}, 310);
    text.replace(0, 5, "310 1");
    WriteTestFile(dir / "p.qel", text);
    CQelDatei p(dir / "p.qel");
    ASSERT_EQ(p.Fields.size(), 1u);
    EXPECT_EQ(p.Version, 310);
    EXPECT_EQ(p.Fields[0]->Version, 310);
    // The block beyond the count would be lost: the file is not written over.
    EXPECT_TRUE(p.NotFullyRead);
    EXPECT_FALSE(p.Save());
}

TEST(QelDatei, CountBeyondTheIndexIsReportedOnce)
{
    TempDir dir;
    ScriptedServices services;
    std::string text = ProjectText({"A"});
    text.replace(0, 5, "322 2000000000");
    WriteTestFile(dir / "p.qel", text);
    CQelDatei p(dir / "p.qel");
    EXPECT_EQ(p.Fields.size(), 1u);
    ASSERT_EQ(services.messages.size(), 1u);
    EXPECT_EQ(services.messages[0].rfind("[2-2000000000/2000000000] ", 0), 0u);
    EXPECT_FALSE(p.Save());
}

TEST(QelDatei, BadBlockIsReportedAndKept)
{
    TempDir dir;
    ScriptedServices services;
    const std::string path = dir / "drei.qel";
    TStringList lines = LinesOf(StableProjectText(dir, {"A", "B", "C"}));
    BreakFields(lines, {1});
    const std::string header = lines[12];
    WriteTestFile(path, lines.Text());

    CQelDatei p(path);
    ASSERT_EQ(p.Fields.size(), 2u);
    EXPECT_EQ(p.Fields[0]->Name, "A");
    EXPECT_EQ(p.Fields[1]->Name, "C");
    ASSERT_EQ(services.messages.size(), 1u);
    EXPECT_EQ(services.messages[0].rfind("[2/3] ", 0), 0u);
    EXPECT_NE(services.messages[0].find(path), std::string::npos);

    // Saving keeps the block it could not read, at its place: the file stays
    // as it was, byte for byte.
    ASSERT_TRUE(p.Save());
    EXPECT_EQ(ReadTestFile(path), lines.Text());
    CQelDatei again(path);
    EXPECT_EQ(again.Fields.size(), 2u);
    EXPECT_EQ(services.messages.size(), 2u);

    // Fields deleted before it and added after it move around it.
    ASSERT_TRUE(again.DeleteField("A"));
    ASSERT_TRUE(again.AddField(NewField("D")));
    const TStringList saved = LinesOf(ReadTestFile(path));
    EXPECT_EQ(saved[0], "322 3");
    EXPECT_EQ(saved[1], "B|2|C|12|D|22|");
    EXPECT_EQ(saved[2], header);
}

TEST(QelDatei, SeveralBadBlocksGiveOneMessage)
{
    TempDir dir;
    ScriptedServices services;
    const std::string path = dir / "vier.qel";
    TStringList lines = LinesOf(StableProjectText(dir, {"A", "B", "C", "D"}));
    BreakFields(lines, {0, 1, 3});
    WriteTestFile(path, lines.Text());

    CQelDatei p(path);
    ASSERT_EQ(p.Fields.size(), 1u);
    ASSERT_EQ(services.messages.size(), 1u);
    EXPECT_EQ(services.messages[0].rfind("[1-2, 4/4] ", 0), 0u);
    EXPECT_EQ(p.UnreadFieldsText(), services.messages[0]);
    ASSERT_TRUE(p.Save());
    EXPECT_EQ(ReadTestFile(path), lines.Text());

    // A caller that reports them itself gets the text and no message.
    CQelDatei quiet(path, CQelDatei::UnreadReport::Keep);
    EXPECT_EQ(services.messages.size(), 1u);
    EXPECT_EQ(quiet.UnreadFieldsText(), services.messages[0]);
    EXPECT_TRUE(quiet.FirstLineRead);
    EXPECT_EQ(quiet.CountInFile, 4);
}

TEST(QelDatei, FirstLineThatIsNoNumberIsNoProjectFile)
{
    TempDir dir;
    const std::pair<std::string, bool> cases[] = {
        {"322 0\r\n", true}, {"0\r\n", true}, {"Hallo Welt\r\n", false}, {" 322 1\r\nA|2|\r\n", false},
        {std::string("\x89PNG\r\n\x1a\n\0\0", 10), false},
    };
    for (const auto& [content, read] : cases) {
        WriteTestFile(dir / "f.qel", content);
        CQelDatei p(dir / "f.qel");
        EXPECT_EQ(p.FirstLineRead, read) << content;
        EXPECT_TRUE(p.Fields.empty());
    }
}

TEST(QelDatei, MalformedStructureRaises)
{
    TempDir dir;
    const std::string cases[] = {"", "322\r\n", "322 x\r\n", "322 1\r\n", "322 1\r\nA|zwei|\r\n"};
    for (const auto& content : cases) {
        WriteTestFile(dir / "m.qel", content);
        EXPECT_THROW(CQelDatei(dir / "m.qel"), Exception) << content;
        int code = 0;
        std::string reason;
        EXPECT_EQ(CQelDatei::Open(dir / "m.qel", code, &reason), nullptr);
        EXPECT_NE(code, 0);
        EXPECT_FALSE(reason.empty());
    }
    int code = -1;
    WriteTestFile(dir / "m.qel", "322 x\r\n");
    CQelDatei::Open(dir / "m.qel", code);
    EXPECT_EQ(code, 10048);
    std::unique_ptr<CQelDatei> ok(CQelDatei::Open(dir / "fine.qel", code));
    EXPECT_NE(ok, nullptr);
    EXPECT_EQ(code, 0);
}

TEST(QelDatei, AddFieldNamesUniquely)
{
    TempDir dir;
    const std::string path = dir / "n.qel";
    CQelDatei p(path);
    ASSERT_TRUE(p.AddField());
    EXPECT_EQ(p.Fields[0]->Name, "new_field");
    EXPECT_EQ(ReadTestFile(path).substr(0, 7), "322 1\r\n");
    ASSERT_TRUE(p.AddField());
    EXPECT_EQ(p.Fields[1]->Name, "new_field(1)");

    const std::pair<const char*, const char*> names[] = {
        {"Wall", "Wall(1)"}, {"Wall(3)", "Wall(4)"}, {"Wall()", "Wall()(1)"}, {"Wall(x)", "Wall(x)(1)"}, {"(5)", "(6)"}};
    for (auto [taken, expected] : names) {
        CQelDatei q("");
        q.AddField(NewField(taken));
        ASSERT_TRUE(q.AddField(NewField(taken)));
        EXPECT_EQ(q.Fields[1]->Name, expected);
    }

    CQelDatei full(dir / "full.qel");
    ASSERT_TRUE(full.AddField(NewField("A(999)")));
    const std::string before = ReadTestFile(dir / "full.qel");
    std::unique_ptr<CMessfeld> extra(NewField("A(999)"));
    EXPECT_FALSE(full.AddField(extra.get()));
    EXPECT_EQ(extra->Name, "A(999)");
    EXPECT_EQ(full.Fields.size(), 1u);
    EXPECT_EQ(ReadTestFile(dir / "full.qel"), before);
}

// A field whose rulers stand beside the origin (offsets 50 and 20).
CMessfeld* OffsetField(const std::string& name, int version)
{
    CMessfeld* f = NewField(name);
    f->XOffset = 50;
    f->YOffset = 20;
    f->XRuler = {50, 550, 1050};
    f->YRuler = {520, 20};
    f->Flags = 1;
    f->Version = version;
    f->SelectLayer(f->CurrentLayerIndex);
    return f;
}

TEST(QelDatei, FieldsOfBothRulerFormsInOneFileReadBackUnshifted)
{
    // Version 300 alone keeps rulers relative to the offsets: a field of the
    // one form added to a file of the other must read back where it was.
    struct Case {
        int fileVersion, oldFieldVersion, addedVersion, writtenVersion;
    };
    const Case cases[] = {
        {300, 300, 321, 322}, // a new field in an old project
        {300, 300, 322, 322},
        {322, 322, 300, 322}, // a field of an old project in a new one
        {321, 321, 300, 322}, // their origin corner takes 322 as well
        {300, 300, 300, 300}, // no mixing: the old project stays as it is
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fileVersion * 1000 + c.addedVersion);
        TempDir dir;
        const std::string path = dir / "p.qel";
        {
            CQelDatei p("");
            p.Version = c.fileVersion;
            p.AddField(OffsetField("first", c.oldFieldVersion));
            ASSERT_TRUE(p.Save(path));
        }
        {
            CQelDatei p(path);
            ASSERT_EQ(p.Fields.size(), 1u);
            ASSERT_TRUE(p.AddField(OffsetField("added", c.addedVersion)));
        }
        EXPECT_EQ(ReadTestFile(path).substr(0, 7), IntToStr(c.writtenVersion) + " 2\r\n");
        CQelDatei back(path);
        ASSERT_EQ(back.Fields.size(), 2u);
        for (const CMessfeld* f : back.Fields) {
            SCOPED_TRACE(f->Name);
            EXPECT_EQ(f->XRuler, (std::vector<int>{50, 550, 1050}));
            EXPECT_EQ(f->YRuler, (std::vector<int>{520, 20}));
            EXPECT_TRUE(f->Consistent) << f->ConsistencyError;
        }
        // The orientation goes with the tagged header of the later versions.
        if (c.writtenVersion > 321 && c.addedVersion != 321) {
            EXPECT_EQ(back.Fields[1]->Flags, 1u);
        }
    }
}

TEST(QelDatei, OldFileWithAnUnreadBlockKeepsItsRulerForm)
{
    // The block that could not be read is written back as it stands, in the
    // form of version 300; the field added joins that form.
    TempDir dir;
    ScriptedServices services;
    const std::string path = dir / "alt.qel";
    {
        CQelDatei p("");
        p.Version = 300;
        p.AddField(OffsetField("A", 300));
        p.AddField(OffsetField("B", 300));
        TStringList lines = LinesOf(p.ToText());
        BreakFields(lines, {1});
        WriteTestFile(path, lines.Text());
    }
    const std::string unread = LinesOf(ReadTestFile(path))[12];
    {
        CQelDatei p(path);
        ASSERT_EQ(p.Fields.size(), 1u);
        ASSERT_TRUE(p.AddField(OffsetField("C", 322)));
    }
    const TStringList lines = LinesOf(ReadTestFile(path));
    EXPECT_EQ(lines[0], "300 3");
    EXPECT_EQ(lines[12], unread);
    CQelDatei back(path);
    ASSERT_EQ(back.Fields.size(), 2u);
    EXPECT_EQ(back.Fields[1]->Name, "C");
    EXPECT_EQ(back.Fields[1]->XRuler, (std::vector<int>{50, 550, 1050}));
    EXPECT_TRUE(back.Fields[1]->Consistent) << back.Fields[1]->ConsistencyError;
}

TEST(QelDatei, DeleteField)
{
    TempDir dir;
    const std::string path = dir / "d.qel";
    CQelDatei p(path);
    p.AddField(NewField("A"));
    EXPECT_FALSE(p.DeleteField("B"));
    EXPECT_TRUE(p.ErrorFlag);
    EXPECT_TRUE(p.DeleteField("A"));
    EXPECT_TRUE(p.Fields.empty());
    EXPECT_EQ(ReadTestFile(path), "322 0\r\n\r\n");
}

TEST(QelDatei, FailedSaveIsReportedAndChangesNothing)
{
    TempDir dir;
    const std::string path = dir / "s.qel";
    CQelDatei p(path);
    ASSERT_TRUE(p.AddField(NewField("A")));
    const std::string before = ReadTestFile(path);
    EXPECT_FALSE(p.Save(dir / "fehlt/x.qel"));

    // The folder goes: the file cannot be written any more.
    std::filesystem::remove_all(dir.Path());
    std::unique_ptr<CMessfeld> b(NewField("B"));
    EXPECT_FALSE(p.AddField(b.get()));
    EXPECT_EQ(p.Fields.size(), 1u);
    EXPECT_FALSE(p.DeleteField("A"));
    ASSERT_EQ(p.Fields.size(), 1u);
    EXPECT_EQ(p.Fields[0]->Name, "A");
    // Back, but without the file: the file that went is not made anew;
    // saved under another name, the project is whole.
    std::filesystem::create_directories(dir.Path());
    EXPECT_FALSE(p.Save());
    EXPECT_EQ(p.LastRefusal, CQelDatei::Refusal::FileGone);
    EXPECT_FALSE(FileExists(path));
    EXPECT_TRUE(p.Save(dir / "t.qel"));
    EXPECT_EQ(ReadTestFile(dir / "t.qel"), before);
}

// A writer killed in the middle of its saves leaves a file that reads whole:
// the previous content or the new one, never a mix.
TEST(QelDatei, WriterKilledMidSaveLeavesAReadableFile)
{
    TempDir dir;
    const std::string path = dir / "k.qel";
    std::string small, large;
    {
        CQelDatei p(path);
        p.AddField(NewField("A", 50, 50));
        small = p.ToText();
        for (int i = 0; i < 40; ++i)
            p.AddField(NewField("F", 100, 100));
        large = p.ToText();
        ASSERT_TRUE(p.Save());
    }
    for (int round = 0; round < 3; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            CQelDatei p(path);
            for (int i = 0;; ++i) {
                while (p.Fields.size() > (i % 2 ? 1u : 41u))
                    p.DeleteField(p.Fields.back()->Name);
                while (p.Fields.size() < (i % 2 ? 1u : 41u))
                    p.AddField(NewField("F", 100, 100));
            }
        }
        // Killed after a few of its saves have replaced the file (more in
        // each round), so that the kill falls into the save that follows.
        struct stat seen {};
        ::stat(path.c_str(), &seen);
        int replaced = 0;
        const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (replaced < 2 + 3 * round && std::chrono::steady_clock::now() < bound) {
            struct stat now {};
            if (::stat(path.c_str(), &now) == 0 && (now.st_ino != seen.st_ino || now.st_size != seen.st_size)) {
                seen = now;
                ++replaced;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_EQ(replaced, 2 + 3 * round) << "the writer saves";
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ScriptedServices services;
        CQelDatei back(path);
        EXPECT_TRUE(services.messages.empty());
        // Every save adds or deletes one field: any count from 1 to 41 is a
        // whole file, and every field in it is complete.
        EXPECT_GE(back.Fields.size(), 1u);
        EXPECT_LE(back.Fields.size(), 41u);
        for (const CMessfeld* f : back.Fields)
            EXPECT_EQ(f->CountValues(), f->Name == "A" ? 2500 : 10000);
    }
}

} // namespace
