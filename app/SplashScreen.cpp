#include "app/SplashScreen.h"

#include "modules/TextLookup.h"
#include "platform/Application.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/Fonts.h"
#include "platform/Shell.h"
#include "platform/WidgetText.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <algorithm>

#ifndef KELMO_WEB_ADDRESS
#define KELMO_WEB_ADDRESS "https://www.quendra.com"
#endif

TSplashScreen* SplashScreen = nullptr;

namespace {

constexpr const char* kShortVersion = "3.25";
constexpr int kCloseTextId = 1005;
constexpr int kVersionLabelTextId = 1238;
// The room the labels keep from the form's edges.
constexpr int kMargin = 8;

// Gives a label the width of its text, around the centre it had, within
// the form: a web address longer than its box is shown whole, and only the
// address itself takes the click.
void FitAroundCentre(QLabel* label)
{
    const int width = std::min(label->fontMetrics().horizontalAdvance(label->text()) + 2,
                               TSplashScreen::ClientWidth - 2 * kMargin);
    const int centre = label->geometry().center().x();
    const int left = std::clamp(centre - width / 2, kMargin, TSplashScreen::ClientWidth - kMargin - width);
    const int height = std::max(label->height(), label->fontMetrics().height());
    label->setGeometry(left, label->y(), width, height);
}

QLabel* MakeLabel(QWidget* parent, int left, int top, int width, int height, const std::string& text, const QFont& font)
{
    auto* label = new QLabel(parent);
    label->setGeometry(left, top, width, height);
    label->setFont(font);
    SetCaption(label, text);
    return label;
}

// The program's logo: a moisture drop over a measured grid.
QPixmap LogoPicture()
{
    QPixmap picture(64, 64);
    picture.fill(Qt::transparent);
    QPainter canvas(&picture);
    canvas.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(0, 0, 64, 64);
    fill.setColorAt(0, QColor(40, 120, 220));
    fill.setColorAt(1, QColor(10, 40, 120));
    canvas.setBrush(fill);
    canvas.setPen(Qt::NoPen);
    canvas.drawRoundedRect(2, 2, 60, 60, 10, 10);
    canvas.setPen(QPen(QColor(255, 255, 255, 90), 1));
    for (int x = 14; x < 60; x += 12) {
        canvas.drawLine(x, 6, x, 58);
        canvas.drawLine(6, x, 58, x);
    }
    QPainterPath drop;
    drop.moveTo(32, 12);
    drop.cubicTo(44, 28, 48, 36, 48, 42);
    drop.arcTo(16, 26, 32, 32, 0, -180);
    drop.cubicTo(16, 36, 20, 28, 32, 12);
    canvas.setBrush(Qt::white);
    canvas.setPen(Qt::NoPen);
    canvas.drawPath(drop);
    return picture;
}

} // namespace

TSplashScreen::TSplashScreen(QWidget* owner)
    : QDialog(owner, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Dialog)
{
    setObjectName("SplashScreen");
    setFixedSize(ClientWidth, ClientHeight);
    setFont(MakeFont("MS Sans Serif", -11));

    Panel1 = new QWidget(this);
    Panel1->setObjectName("Panel1");
    Panel1->setGeometry(0, 0, ClientWidth, ClientHeight);
    Panel1->setAutoFillBackground(true);

    Logo = new QLabel(Panel1);
    Logo->setObjectName("Logo");
    Logo->setGeometry(16, 24, 32, 32);
    Logo->setScaledContents(true);
    Logo->setPixmap(LogoPicture());

    // The name runs to the panel's right margin: the main window puts in
    // the name of the text table, whose width the form cannot know.
    Splash_Progname = MakeLabel(Panel1, 64, 24, ClientWidth - kMargin - 64, 32, "KelmoTools",
                                MakeFont("Arial", -27, fsBold | fsItalic));
    Splash_Progname->setObjectName("Splash_Progname");
    Label1 = MakeLabel(Panel1, 56, 62, 121, 20, "Version ", MakeFont("MS Sans Serif", -16, fsBold));
    Label1->setObjectName("Label1");
    Label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label0 = MakeLabel(Panel1, 180, 62, 100, 20, "0.0", MakeFont("MS Sans Serif", -16, fsBold));
    Label0->setObjectName("Label0");

    QFont linkFont = MakeFont("MS Sans Serif", -11, fsUnderline);
    Webadress = MakeLabel(Panel1, 104, 160, 116, 13, KELMO_WEB_ADDRESS, linkFont);
    Webadress->setObjectName("Webadress");
    FitAroundCentre(Webadress);
    QPalette linkColours = Webadress->palette();
    linkColours.setColor(QPalette::WindowText, Qt::blue);
    Webadress->setPalette(linkColours);
    Webadress->setCursor(Qt::PointingHandCursor);
    Webadress->installEventFilter(this);

    Button_close = new QPushButton(Panel1);
    Button_close->setObjectName("Button_close");
    Button_close->setGeometry(128, 184, 75, 25);
    Button_close->hide();
    QObject::connect(Button_close, &QPushButton::clicked, this, [this] { Button_closeClick(); });

    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    Timer1->setInterval(100);
    QObject::connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });

    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    SetCaption(Label0, kShortVersion);
    StartTime = static_cast<std::uint32_t>(TickMs());
}

TSplashScreen::~TSplashScreen()
{
    if (SplashScreen == this)
        SplashScreen = nullptr;
}

bool TSplashScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Webadress && event->type() == QEvent::MouseButtonRelease)
        WebadressClick();
    return QDialog::eventFilter(watched, event);
}

void TSplashScreen::Timer1Timer()
{
    // 32-bit arithmetic as the millisecond clock runs: the sum may wrap.
    const auto now = static_cast<std::uint32_t>(TickMs());
    // A question of the start-up may stand over the splash screen: it stays
    // until the box is answered, so that the box stays on the screen.
    if (now > static_cast<std::uint32_t>(StartTime + MinimumShowMs) && !ModalBoxOpen(this)) {
        hide();
        Timer1->stop();
    }
    if (Application)
        Application->ProcessMessages();
}

void TSplashScreen::WebadressClick()
{
    ShellOpen(GetCaption(Webadress));
}

void TSplashScreen::Button_closeClick()
{
    // Ends a modal showing too.
    done(QDialog::Accepted);
    hide();
}

void TSplashScreen::PrepareInfoView()
{
    Timer1->stop();
    Button_close->show();
    SetCaption(Button_close, GetText(kCloseTextId));
    for (QLabel* label : {Label0, Label1}) {
        QFont font = label->font();
        SetFontStyles(font, fsNone);
        SetFontSize(font, 8);
        label->setFont(font);
    }
    SetCaption(Label0, ProgramFullVersion);
    SetCaption(Label1, GetText(kVersionLabelTextId));
}

void ShowSplashScreen()
{
    try {
        SplashScreen = new TSplashScreen(nullptr);
        SplashScreen->show();
        SplashScreen->repaint();
    } catch (...) {
        // Start-up goes on without the splash screen.
    }
    SleepMs(300);
}
