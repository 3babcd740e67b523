// A loaded project whose file another program changed: a save takes in what
// the file holds and applies the changes made in memory to it, and writes
// nothing where both changed the same field.
#include "data/QelDatei.h"

#include "tests/data/DataTestSupport.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

CMessfeld* Field(const std::string& name)
{
    auto* f = new CMessfeld;
    MakeField(*f);
    f->Name = name;
    return f;
}

struct Case {
    const char* what;
    // What the user does to the loaded project (in memory, before the save).
    std::function<void(CQelDatei&)> here;
    // What the other program does to the file meanwhile.
    std::function<void(CQelDatei&)> there;
    bool written;
    // name:location of each field the file holds afterwards.
    std::vector<std::string> after;
};

std::vector<std::string> Content(const std::string& path)
{
    std::vector<std::string> fields;
    for (CMessfeld* f : CQelDatei(path).Fields)
        fields.push_back(f->Name + ":" + f->Location);
    return fields;
}

TEST(QelDateiSync, ASaveAppliesItsChangesToWhatAnotherProgramWrote)
{
    auto locate = [](std::size_t i, const char* where) {
        return [=](CQelDatei& p) {
            p.Fields[i]->Location = where;
            p.Fields[i]->Modified = true;
        };
    };
    const Case cases[] = {
        {"rename here, headers and a field there", [](CQelDatei& p) { p.Fields[2]->Name = "C1"; },
         [](CQelDatei& p) {
             p.Fields[0]->Location = "a";
             p.Fields[1]->Location = "b";
             ASSERT_TRUE(p.AddField(Field("D")));
         },
         true, {"A:a", "B:b", "C1:", "D:"}},
        {"edit here, another field there", locate(1, "hier"), locate(0, "dort"), true, {"A:dort", "B:hier", "C:"}},
        {"the same field both here and there", locate(1, "hier"), locate(1, "dort"), false, {"A:", "B:dort", "C:"}},
        {"a field added here, one deleted there",
         [](CQelDatei& p) { p.Fields.push_back(std::unique_ptr<CMessfeld>(Field("N"))); },
         [](CQelDatei& p) { ASSERT_TRUE(p.DeleteField("B")); }, true, {"A:", "C:", "N:"}},
        {"a field edited here, deleted there", locate(1, "hier"), [](CQelDatei& p) { ASSERT_TRUE(p.DeleteField("B")); },
         false, {"A:", "C:"}},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const std::string path = dir / "p.qel";
        {
            CQelDatei made(path);
            for (const char* name : {"A", "B", "C"})
                ASSERT_TRUE(made.AddField(Field(name)));
        }
        CQelDatei loaded(path);
        c.here(loaded);
        {
            CQelDatei other(path);
            c.there(other);
            ASSERT_TRUE(other.Save()) << c.what;
        }
        const std::string outside = ReadTestFile(path);
        EXPECT_TRUE(loaded.ChangedOnDisk()) << c.what;
        EXPECT_EQ(loaded.Save(), c.written) << c.what;
        EXPECT_EQ(Content(path), c.after) << c.what;
        if (!c.written) {
            EXPECT_EQ(ReadTestFile(path), outside) << c.what;
            EXPECT_EQ(loaded.LastRefusal, CQelDatei::Refusal::ChangedTooOnDisk) << c.what;
            EXPECT_EQ(loaded.RefusedField, "B") << c.what;
        } else {
            EXPECT_FALSE(loaded.ChangedOnDisk()) << c.what;
        }
    }
}

// A field deleted here stays deleted when the other program left it alone,
// and the loaded fields the file kept stay the same objects.
TEST(QelDateiSync, ADeleteHereAndAnAppendThereBothStand)
{
    TempDir dir;
    const std::string path = dir / "p.qel";
    {
        CQelDatei made(path);
        for (const char* name : {"A", "B"})
            ASSERT_TRUE(made.AddField(Field(name)));
    }
    CQelDatei loaded(path);
    CMessfeld* b = loaded.Fields[1];
    {
        CQelDatei other(path);
        ASSERT_TRUE(other.AddField(Field("R")));
    }
    ASSERT_TRUE(loaded.DeleteField("A"));
    EXPECT_EQ(Content(path), (std::vector<std::string>{"B:", "R:"}));
    ASSERT_EQ(loaded.Fields.size(), 2u);
    EXPECT_EQ(loaded.Fields[0], b);
    EXPECT_TRUE(loaded.TookFromFile);
}

} // namespace
