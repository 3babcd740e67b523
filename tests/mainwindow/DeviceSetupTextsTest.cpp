// The curve pages of device setup as the window shows them after start-up
// and after each language switch: every caption, button and list item comes
// from the text table of the shown language, none is a placeholder of a
// text id, and the lists the curve generator fills itself follow a switch
// while keeping their choice.
#include "tests/mainwindow/MainWindowFixture.h"

#include "devicesetup/CurveGeneratorPage.h"
#include "devicesetup/CurvePage.h"
#include "devicesetup/DeviceSetupPart.h"
#include "modules/TextLookup.h"
#include "platform/Cp1252.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QRegularExpression>

#include <string>
#include <vector>

namespace {

constexpr int kCurveTextsEnglish = 1;
constexpr int kCurveTextsGerman = 2;

// The texts a user reads in the widget and its children, hidden or not
// (the curve pages are one tab click away).
std::vector<std::pair<std::string, QString>> CurveTextsShown(const QWidget* root)
{
    std::vector<std::pair<std::string, QString>> out;
    std::vector<const QWidget*> widgets {root};
    for (const QWidget* child : root->findChildren<QWidget*>())
        widgets.push_back(child);
    for (const QWidget* w : widgets) {
        const std::string name = w->objectName().toStdString();
        if (const auto* label = qobject_cast<const QLabel*>(w))
            out.push_back({name, label->text()});
        else if (const auto* button = qobject_cast<const QAbstractButton*>(w))
            out.push_back({name, button->text()});
        else if (const auto* group = qobject_cast<const QGroupBox*>(w))
            out.push_back({name, group->title()});
        else if (const auto* combo = qobject_cast<const QComboBox*>(w))
            for (int i = 0; i < combo->count(); ++i)
                out.push_back({name, combo->itemText(i)});
    }
    return out;
}

std::vector<std::string> CurveTextsItems(const QComboBox* box)
{
    std::vector<std::string> items;
    for (int i = 0; i < box->count(); ++i)
        items.push_back(QStringToAnsi(box->itemText(i)));
    return items;
}

std::vector<std::string> CurveTextsListOf(int textId)
{
    std::vector<std::string> items;
    const std::string text = GetText(textId);
    size_t start = 0;
    for (;;) {
        const size_t hash = text.find('#', start);
        items.push_back(text.substr(start, hash == std::string::npos ? std::string::npos : hash - start));
        if (hash == std::string::npos)
            return items;
        start = hash + 1;
    }
}

class DeviceSetupTexts : public MainWindowTest {
protected:
    void Switch(int language)
    {
        MainForm->SpracheSubMenue_xClick(MainForm->SpracheSubMenue_x[language]);
        Application->ProcessMessages();
    }

    // Placeholders ("?5995?") and texts of the other language on the curve
    // pages and the probe buttons.
    void ExpectOnlyTextsOf(int language)
    {
        CDeviceSetupPart& part = *MainForm->DeviceSetup;
        static const QRegularExpression placeholder(QStringLiteral("\\?\\d+\\?"));
        for (const QWidget* root : std::initializer_list<const QWidget*> {
                 part.CurveGenerator, part.CurvePage, part.DeviceSetup_ProbeButtonsPanel})
            for (const auto& [name, text] : CurveTextsShown(root)) {
                EXPECT_FALSE(placeholder.match(text).hasMatch())
                    << "language " << language << ", " << name << ": " << text.toStdString();
                if (language == kCurveTextsEnglish) {
                    EXPECT_NE(text, QStringLiteral("automatisch ermitteln")) << name;
                }
            }
        const CCurveGeneratorPage& page = *part.CurveGenerator;
        EXPECT_EQ(CurveTextsItems(page.NewCurve_Divisor), CurveTextsListOf(5926)) << "language " << language;
        EXPECT_EQ(CurveTextsItems(page.CB_ResultWobbelMode), CurveTextsListOf(5995)) << "language " << language;
        EXPECT_EQ(QStringToAnsi(page.NewCurve_AutomaticFreq->text()), GetText(5568));
        EXPECT_EQ(QStringToAnsi(part.CurvePage->Button_DeviceSetupUp->text()), GetText(5844));
        EXPECT_EQ(QStringToAnsi(part.CurvePage->Button_DeviceSetupDown->text()), GetText(5845));
        // The probe list's columns carry their headings, each whole above
        // its column.
        const int heads[] = {5930, 5931, 5932, 5952, 6003};
        for (size_t c = 0; c < page.ProbeListHeads.size(); ++c) {
            const QLabel* head = page.ProbeListHeads[c];
            ASSERT_NE(head, nullptr);
            EXPECT_EQ(QStringToAnsi(head->text()), GetText(heads[c])) << "language " << language;
            EXPECT_LE(head->fontMetrics().horizontalAdvance(head->text()), head->width()) << heads[c];
            EXPECT_LE(head->width(), page.ProbeList->ColWidth(static_cast<int>(c))) << heads[c];
        }
    }
};

TEST_F(DeviceSetupTexts, CurvePagesShowTheLanguagesTextsFromStartAndAfterASwitch)
{
    CreateAndShow();
    MainForm->SetMode(4);
    Application->ProcessMessages();
    ASSERT_EQ(Optionen->Language, kCurveTextsGerman);
    // As the window starts, before any curve is opened.
    ExpectOnlyTextsOf(kCurveTextsGerman);

    // A switch keeps what the lists have chosen.
    CCurveGeneratorPage& page = *MainForm->DeviceSetup->CurveGenerator;
    page.NewCurve_Divisor->setCurrentIndex(2);
    page.CB_ResultWobbelMode->setCurrentIndex(1);
    for (int language : {kCurveTextsEnglish, kCurveTextsGerman}) {
        Switch(language);
        ExpectOnlyTextsOf(language);
        EXPECT_EQ(page.NewCurve_Divisor->currentIndex(), 2);
        EXPECT_EQ(page.CB_ResultWobbelMode->currentIndex(), 1);
    }
    MainForm->SetMode(0);
}

} // namespace
