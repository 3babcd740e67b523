// Committing read fields (unique names, the replacement question) and the
// terminal buffer file.
#include "tests/device/ImportTestSupport.h"

#include "platform/FileIO.h"

namespace {

// The version is a parameter because the head of the buffer file carries the version of its first
// field. Tests that don't look at the head take 322.
std::unique_ptr<CMessfeld> Field(const std::string& name, int columns, int rows, int version = 322)
{
    auto f = std::make_unique<CMessfeld>();
    f->Init(MF_TYPE_2D, columns, rows, 1, nullptr, false);
    f->Name = name;
    f->Version = version;
    return f;
}

// Keeps the order of Results, so the expected lists check the position of a field as well as its
// name.
std::vector<std::string> Names(const CTerminalConverter& c)
{
    std::vector<std::string> names;
    for (const CMessfeld* f : c.Results)
        names.push_back(f->Name);
    return names;
}

class ResultsTest : public ImportSettingsTest {
protected:
    // The test framework builds a new fixture for each test, so every test starts with empty lists
    // and no earlier results to replace.
    CTerminalConverter converter {nullptr, nullptr, ConverterTextTable, nullptr, 0, 0};
};

TEST_F(ResultsTest, RepeatedNamesGetNumbersUntilAllDiffer)
{
    for (const char* name : {"A", "B", "A", "A-1"})
        converter.WorkingList.push_back(Field(name, 2, 2));
    ASSERT_TRUE(converter.CommitFields());
    EXPECT_EQ(converter.Status, ConverterFieldsRead);
    // The names fit repeated numbering: the two "A" become "A-1" and "A-2", the new "A-1" then
    // clashes with the field already called that, and this pair becomes "A-1-1" and "A-1-2". One
    // pass would leave a duplicate.
    EXPECT_EQ(Names(converter), (std::vector<std::string> {"A-1-1", "B", "A-2", "A-1-2"}));
    EXPECT_TRUE(converter.WorkingList.empty());
    EXPECT_EQ(converter.FindDuplicateName(), "");
}

TEST_F(ResultsTest, ReplacingEarlierResultsIsAsked)
{
    converter.WorkingList.push_back(Field("old", 2, 2));
    ASSERT_TRUE(converter.CommitFields());
    EXPECT_TRUE(Dialogs.Asked().empty()) << "nothing to lose yet";

    // An empty read keeps everything and asks nothing.
    EXPECT_FALSE(converter.CommitFields());
    EXPECT_EQ(converter.Status, ConverterNothing);
    EXPECT_EQ(Names(converter), std::vector<std::string> {"old"});

    // Declined: the earlier results stay.
    converter.WorkingList.push_back(Field("new", 2, 2));
    // The answer must be set before the commit, because CommitFields asks its question while it
    // runs.
    Dialogs.AnswerButton(MsgAnswer::No);
    EXPECT_FALSE(converter.CommitFields());
    EXPECT_EQ(converter.Status, ConverterDeclined);
    EXPECT_EQ(Names(converter), std::vector<std::string> {"old"});
    EXPECT_EQ(Dialogs.Last().Text, T(2021));
    EXPECT_EQ(Dialogs.Last().Caption, T(2009));
    EXPECT_EQ(Dialogs.Last().Buttons, MsgButtons::YesNo);
    EXPECT_EQ(converter.WorkingList.size(), 1u) << "both lists stay as they were";

    // No field is pushed here: the declined one is still in WorkingList, and this second commit
    // takes it up.
    Dialogs.AnswerButton(MsgAnswer::Yes);
    EXPECT_TRUE(converter.CommitFields());
    EXPECT_EQ(Names(converter), std::vector<std::string> {"new"});
}

TEST_F(ResultsTest, BufferFileIndexPointsAtEachBlock)
{
    converter.WorkingList.push_back(Field("first", 3, 4, 320));
    converter.WorkingList.push_back(Field("se|cond", 2, 2, 322));
    ASSERT_TRUE(converter.CommitFields());
    // WriteToText reports the line count of its block through this reference; the index entry of
    // the second field depends on it.
    int lines0 = 0;
    converter.Results[0]->WriteToText(lines0);

    const std::string path = Optionen->TerminalBuffer;
    ASSERT_TRUE(converter.SaveToFile(path));
    EXPECT_TRUE(converter.ResultsSaved);
    std::string text;
    ASSERT_TRUE(ReadWholeFile(path, text));
    TStringList lines;
    lines.SetText(text);
    EXPECT_EQ(lines[0], "320 2") << "the version of the first field";
    EXPECT_EQ(lines[1], "first|2|se\xA6" "cond|" + std::to_string(2 + lines0));
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");

    int error = 0;
    std::unique_ptr<CQelDatei> file(CQelDatei::Open(path, error));
    ASSERT_TRUE(file) << error;
    ASSERT_EQ(file->Fields.size(), 2u);
    EXPECT_EQ(file->Fields[0]->Columns, 3);
    // The replaced character is not turned back on reading.
    EXPECT_EQ(file->Fields[1]->Name, "se\xA6" "cond");
}

// Fields whose lines run far beyond a megabyte of text (a column of many
// values, a ruler of many rows) go into the buffer file piece by piece as
// they are composed: the file holds exactly the head and the blocks the
// fields write whole, and the file read back finds each block as its field
// writes it, with the values as they were.
TEST_F(ResultsTest, BigFieldsGoIntoTheBufferFileAsTheyWriteThemselves)
{
    converter.WorkingList.push_back(Field("small", 2, 2));
    converter.WorkingList.push_back(Field("big", 3, 150000));
    converter.WorkingList.push_back(Field("last", 2, 120000));
    for (std::size_t f = 1; f < 3; ++f) {
        CMessfeld& field = *converter.WorkingList[f];
        // Row 1 of column 2, for example, gets (7919 + 2000) / 1000 = 9.919, so neighbouring rows
        // and columns differ and a shifted or lost piece shows up.
        for (std::size_t c = 0; c < field.Values.size(); ++c)
            for (std::size_t r = 0; r < field.Values[c].size(); ++r)
                field.Values[c][r] = static_cast<double>(r * 7919 % 100003 + c * 1000) / 1000.0;
        // Nine digits for each of 150000 rows make 1.35 million characters for the ruler of "big"
        // alone.
        field.YRuler.assign(field.YRuler.size(), 123456789);
    }
    ASSERT_TRUE(converter.CommitFields());
    std::string blocks;
    std::string index;
    int line = 2;
    for (CMessfeld* field : converter.Results) {
        int lines = 0;
        const std::string block = field->WriteToText(lines);
        index += (index.empty() ? "" : "|") + field->Name + "|" + std::to_string(line);
        line += lines;
        blocks += block;
    }
    // A copy taken before saving, so the comparison at the end doesn't depend on the state of the
    // field after SaveToFile.
    const std::vector<double> column = converter.Results[1]->Values[2];

    const std::string path = Optionen->TerminalBuffer;
    ASSERT_TRUE(converter.SaveToFile(path));
    const std::string text = ReadTestFile(path);
    EXPECT_GT(text.size(), std::size_t(4) << 20);
    // Compared inside EXPECT_TRUE so that a failure prints the size and not megabytes of text.
    EXPECT_TRUE(text == "322 3\r\n" + index + "\r\n" + blocks) << "a file of " << text.size() << " bytes";

    int error = 0;
    std::unique_ptr<CQelDatei> file(CQelDatei::Open(path, error));
    ASSERT_TRUE(file) << error;
    ASSERT_EQ(file->Fields.size(), 3u);
    for (const CMessfeld* field : file->Fields)
        EXPECT_FALSE(field->ReadBlock) << field->Name << " writes what the file holds";
    EXPECT_EQ(file->Fields[1]->Values[2], column);
}

TEST_F(ResultsTest, UnwritableBufferFileIsReportedAndKeepsTheOldOne)
{
    converter.WorkingList.push_back(Field("one", 2, 2));
    ASSERT_TRUE(converter.CommitFields());
    EXPECT_FALSE(converter.SaveToFile(Tmp / "missing/folder/TerminalBuffer.qel"));
    EXPECT_FALSE(converter.ResultsSaved);
    ASSERT_EQ(Dialogs.Asked().size(), 1u);
    EXPECT_EQ(Dialogs.Last().Caption, "WindowsInternalError");
    EXPECT_FALSE(Dialogs.Last().Text.empty());

    // The next save to a good path writes the results over the old file.
    const std::string path = Optionen->TerminalBuffer;
    // A head with no fields and an empty index line stands for the old file.
    WriteTestFile(path, "322 0\r\n\r\n");
    // No new commit is needed, since the failed save left Results in place.
    ASSERT_TRUE(converter.SaveToFile(path));
    EXPECT_NE(ReadTestFile(path), "322 0\r\n\r\n");
}

} // namespace
