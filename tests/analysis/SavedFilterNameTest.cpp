// The name a changed spatial filter is saved under goes into the settings'
// Windows-1252 text: a name typed with characters it cannot hold is refused
// with a message naming them, and asked again holding what was typed.
#include "tests/analysis/AnalysisPageFixture.h"

#include "modules/CControlBoxForm.h"
#include "platform/Cp1252.h"
#include "tests/support/UserInput.h"

#include <QLineEdit>
#include <QPushButton>

namespace {

class SavedFilterName : public AnalysisPageTest {
protected:
    void SetUp() override
    {
        AnalysisPageTest::SetUp();
        if (!ControlBox) {
            ASSERT_TRUE(CreateControlBox());
        }
        Optionen->SpatialFilters.Clear();
        Optionen->SpatialFilters.Add("Mittel 1 2 0 0 0 1.0E+0000 1.0E+0000");
        Optionen->FixedFilterCount = 1;
        MakeAnalysisField(*ProjectField(), 4, 3, 2, [](int c, int r) { return c + r; });
        ASSERT_TRUE(Page->LoadOfflineAnalyse(0, 0));
    }
};

TEST_F(SavedFilterName, ANameBeyondWindows1252IsAskedAgainNotChanged)
{
    // The spatial filter chosen and a parameter of it changed: the filter
    // button offers to save it under a new name.
    ChooseMethod(4);
    Choose(0, 0);
    Type(6, "3");
    Page->PageOfflineAnalyse->show();
    const QString turkish = QString::fromUtf8("Gl\xC3\xA4ttung \xC4\x9F \xC4\xB0");
    int showings = 0;
    QString shownAgain;
    WhenShown user(ControlBox, [&](QWidget* shown) {
        auto* box = static_cast<TControlBox*>(shown);
        if (++showings > 2) {
            UserClick(box->Button_Right);
            return;
        }
        if (showings == 2)
            shownAgain = box->StringInput->text();
        box->StringInput->setFocus();
        UserKey(box->StringInput, Qt::Key_A, Qt::ControlModifier);
        UserTypeText(box->StringInput, showings == 1 ? turkish : QStringLiteral("Glaettung"));
        UserClick(box->Button_Left);
    });
    UserClick(Page->Button_SaveNewAlgo);
    EXPECT_EQ(showings, 2);
    EXPECT_EQ(shownAgain, turkish) << "asked again with what was typed";
    ASSERT_EQ(Dialogs.Asked().size(), 1u);
    EXPECT_NE(Dialogs.Last().Text.find(QStringToFileName(QString::fromUtf8("\xC4\x9F\xC4\xB0"))), std::string::npos)
        << Dialogs.Last().Text;
    ASSERT_EQ(Optionen->SpatialFilters.Count(), 2);
    EXPECT_EQ(Optionen->SpatialFilters[1].rfind("Glaettung 1 2 ", 0), 0u) << Optionen->SpatialFilters[1];
    EXPECT_NE(ReadIni().find("Glaettung 1 2 "), std::string::npos) << "kept in the settings file";
}

} // namespace
