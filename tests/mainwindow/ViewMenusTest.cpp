// The view entries of the options menu: toggles, radio groups and the check
// marks that follow the stored settings.
#include "tests/mainwindow/MainWindowFixture.h"

#include <QAction>
#include <QLabel>

#include "views/ViewPages.h"

namespace {

class ViewMenus : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        WriteSettings("");
        form = CreateAndShow();
    }
    bool SettingsHold(const std::string& line) const { return ReadSettings().find(line) != std::string::npos; }

    TMainForm* form = nullptr;
};

TEST_F(ViewMenus, ADisplayToggleFlipsStoresAndRedraws)
{
    struct Case {
        QAction* entry;
        int* setting;
        const char* key;
    };
    const Case cases[] = {
        {form->SubMenu_Zahlenanzeige, &Optionen->ValueView, "valueview"},
        {form->SubMenu_Linealanzeige, &Optionen->LinealView, "linealview"},
        {form->SubMenu_Rasteranzeige, &Optionen->RasterView, "rasterview"},
        {form->SubMenu_Colorprofileanzeige, &Optionen->ColorProfileView, "colorprofileview"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        ASSERT_TRUE(c.entry);
        const int first = *c.setting;
        EXPECT_EQ(c.entry->isChecked(), first > 0) << "the first paint shows the stored setting";
        c.entry->trigger();
        EXPECT_EQ(*c.setting, first > 0 ? 0 : 1);
        EXPECT_EQ(c.entry->isChecked(), *c.setting > 0);
        EXPECT_TRUE(SettingsHold(std::string(c.key) + "=" + std::to_string(*c.setting)));
        c.entry->trigger();
        EXPECT_EQ(*c.setting, first);
        EXPECT_TRUE(SettingsHold(std::string(c.key) + "=" + std::to_string(first)));
    }
    // The legend follows its toggle.
    form->SubMenu_Colorprofileanzeige->trigger();
    EXPECT_EQ(form->Views->ImageFarbprofil->isHidden(), Optionen->ColorProfileView == 0);
}

TEST_F(ViewMenus, RadioGroupsStoreTheChosenItemAndFollowTheSettings)
{
    form->Startpoint[2]->trigger();
    EXPECT_EQ(Optionen->StartPoint, 2);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(form->Startpoint[i]->isChecked(), i == 2);

    const int positions[3] = {90, -90, 0};
    for (int i = 0; i < 3; ++i) {
        form->Start3d_Position[i]->trigger();
        EXPECT_EQ(Optionen->StartPosition3D, positions[i]);
        EXPECT_TRUE(SettingsHold("startposition_3D=" + std::to_string(positions[i])));
    }

    // From elsewhere: only the check marks, from the settings; an unknown
    // value leaves all unchecked.
    Optionen->StartPosition3D = 45;
    Optionen->StartPoint = 7;
    form->SyncViewMenus();
    for (QAction* entry : form->Start3d_Position)
        EXPECT_FALSE(entry->isChecked());
    for (QAction* entry : form->Startpoint)
        EXPECT_FALSE(entry->isChecked());
    EXPECT_TRUE(SettingsHold("startposition_3D=0")) << "nothing saved";
}

} // namespace
