#include "views/FarbOptionForm.h"

#include "app/Texts.h"
#include "data/FarbProfil.h"
#include "modules/BasisDefs.h"
#include "modules/FontSizer.h"
#include "modules/PainterFontCanvas.h"
#include "modules/TextLookup.h"
#include "platform/BusyControl.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/FiniteStatistics.h"
#include "platform/Locale.h"
#include "platform/Numbers.h"
#include "platform/QuotedPiece.h"
#include "platform/WidgetText.h"
#include "views/ColorLegend.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

TFarbOptionForm* FarbOptionForm = nullptr;

namespace {

constexpr int kCaptionTextId = 800;
constexpr int kPoolSuffixTextId = 832;
constexpr int kFieldSuffixTextId = 833;
constexpr int kTemporarySuffixTextId = 835;
constexpr int kSaveTextId = 819;
constexpr int kTrialTextId = 822;
constexpr int kLoseChangesTextId = 823;
constexpr int kNewValueCaptionTextId = 824;
constexpr int kNewValuePromptTextId = 825;
// Id 826 holds two texts: the first follows a wrong number, the second
// (the one GetText answers with) refuses a name with '='.
constexpr int kNoNumberOrBadNameTextId = 826;
constexpr int kErrorCaptionTextId = 827;
constexpr int kNameCaptionTextId = 828;
constexpr int kNamePromptTextId = 829;
constexpr int kAcceptTextId = 830;
constexpr int kTemporaryTakeOverTextId = 831;
constexpr int kSaveInPoolTextId = 834;
// Pool profiles below this index come with the program and stay.
constexpr int kFirstDeletablePoolIndex = 23;

constexpr int kBarWidth = 137;
// The labels' room on the bar: up to two pixels before the colour boxes.
constexpr int kLabelRoom = 48;
constexpr int kBarLeft = 8;
constexpr int kBarTop = 80;
constexpr int kTopPanelHeight = 330;
constexpr int kBottomPanelHeight = 44;
constexpr int kGrey = 8421504;
constexpr int kArrowHeight = 11;
// Room left for a window frame's caption and borders below the screen's height.
constexpr int kFrameAllowance = 40;

// A pool entry made from profile under name: the settings store a pool
// profile under its name and carry the name in its text, so the name the
// user gave is both name and key.
std::unique_ptr<CFarbProfil> PoolCopy(const CFarbProfil& profile, const std::string& name)
{
    auto copy = std::make_unique<CFarbProfil>();
    copy->Assign(profile);
    copy->Name = name;
    copy->PoolKey = name;
    return copy;
}

QColor WinColour(int colour)
{
    return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

void Caption(QObject* control, int textId)
{
    SetCaption(control, GetText(textId));
}

std::string NoNumberText()
{
    const CTexts* texts = CTexts::Installed();
    return texts ? texts->GetFirstText(kNoNumberOrBadNameTextId) : GetText(kNoNumberOrBadNameTextId);
}

std::string WithUserSeparator(std::string text)
{
    for (char& c : text)
        if (c == '.')
            c = DecimalSeparator();
    return text;
}

std::string PrintLabel(const std::string& format, double value)
{
    return ThresholdLabel(value, [&format](double fixed) {
        char buffer[400];
        std::snprintf(buffer, sizeof buffer, format.c_str(), fixed);
        return WithUserSeparator(buffer);
    });
}

// Takes a row out of the list; its item, which the list hands over, goes
// at once.
void RemoveRow(QListWidget* list, int row)
{
    const std::unique_ptr<QListWidgetItem> taken(list->takeItem(row));
}

// The screen the dialog shows on, or the primary one before it has one.
const QScreen* ShownScreen(const QWidget& widget)
{
    return widget.screen() ? widget.screen() : QGuiApplication::primaryScreen();
}

} // namespace

int ColorBarRowHeight(int screenHeight, int lastIndex)
{
    return std::min(16, (screenHeight / 2) / (lastIndex + 1));
}

std::string ProfileNameProposal(const CFarbProfil& profile)
{
    const int last = static_cast<int>(profile.Count) - 1;
    const double first = last >= 1 ? profile.Entries[1].Threshold : 0.0;
    const double end = last >= 1 ? profile.Entries[static_cast<size_t>(last)].Threshold : 0.0;
    return FloatToStr(first) + ".." + FloatToStr(end) + " (" + std::to_string(profile.Count) + "steps) ";
}

int ColorBarEntryAt(int x, int y, int rowHeight, int lastIndex)
{
    if (rowHeight <= 0)
        return -1;
    const int k = x < 20 ? lastIndex + 1 - (y + rowHeight / 2) / rowHeight : lastIndex - y / rowHeight;
    return k < 0 || k > lastIndex ? -1 : k;
}

TFarbOptionForm::TFarbOptionForm(QWidget* owner)
    : TFormDialog(owner)
    , Backup(std::make_unique<CFarbProfil>())
{
    setObjectName("FarbOptionForm");
    SetTag(this, kCaptionTextId);
    BuildControls();
    setWindowTitle(DisplayText(GetText(kCaptionTextId)));
}

TFarbOptionForm::~TFarbOptionForm()
{
    if (FarbOptionForm == this)
        FarbOptionForm = nullptr;
}

void TFarbOptionForm::BuildControls()
{
    resize(580, 520);
    Label1 = NewControl<QLabel>(this, "Label1", 801, kBarLeft, 56, kBarWidth, 20);
    ImageFarben = NewControl<QLabel>(this, "ImageFarben", 0, kBarLeft, kBarTop, kBarWidth, 200);
    ImageFarben->installEventFilter(this);
    // The bar takes the focus (by Tab or a click) and works by keys.
    ImageFarben->setFocusPolicy(Qt::StrongFocus);
    Panel_markierung = NewControl<QPushButton>(this, "Panel_markierung", 0, kBarLeft, kBarTop, 40, 18);
    // It only shows the marked threshold: Tab passes it by.
    Panel_markierung->setFocusPolicy(Qt::NoFocus);
    Panel_markierung->hide();

    TopPanel = NewControl<QWidget>(this, "TopPanel", 0, 160, 0, 420, kTopPanelHeight);
    Label7 = NewControl<QLabel>(TopPanel, "Label7", 805, 0, 6, 200, 18);
    ButtonNeuerWert = NewControl<QPushButton>(TopPanel, "ButtonNeuerWert", 806, 0, 26, 96, 24);
    ButtonWertLoeschen = NewControl<QPushButton>(TopPanel, "ButtonWertLoeschen", 807, 100, 26, 96, 24);
    ButtonWertLoeschen->setEnabled(false);
    Zwischenwerte = NewControl<QPushButton>(TopPanel, "Zwischenwerte", 808, 0, 54, 96, 24);
    Farbverlauf = NewControl<QPushButton>(TopPanel, "Farbverlauf", 809, 100, 54, 96, 24);
    Label2 = NewControl<QLabel>(TopPanel, "Label2", 802, 210, 6, 200, 18);
    FarbProfilListBox = NewControl<QListWidget>(TopPanel, "FarbProfilListBox", 0, 210, 26, 200, 64);
    FarbProfilListBox->installEventFilter(this);

    Bereichbox = NewControl<QGroupBox>(TopPanel, "Bereichbox", 803, 0, 96, 410, 160);
    MesswertButton = NewControl<QToolButton>(Bereichbox, "MesswertButton", 810, 8, 20, 130, 22);
    fromToButton = NewControl<QToolButton>(Bereichbox, "fromToButton", 811, 144, 20, 150, 22);
    for (QToolButton* b : {MesswertButton, fromToButton})
        b->setCheckable(true);
    auto* rangeGroup = new QButtonGroup(this);
    rangeGroup->addButton(MesswertButton);
    rangeGroup->addButton(fromToButton);
    rangeGroup->setExclusive(true);
    fromToButton->setChecked(true);
    Label3 = NewControl<QLabel>(Bereichbox, "Label3", 812, 8, 52, 30, 18);
    fromValue = NewControl<QLineEdit>(Bereichbox, "fromValue", 0, 40, 50, 80, 22);
    Label4 = NewControl<QLabel>(Bereichbox, "Label4", 813, 128, 52, 30, 18);
    toValue = NewControl<QLineEdit>(Bereichbox, "toValue", 0, 160, 50, 80, 22);
    CB_animate = NewControl<QCheckBox>(Bereichbox, "CB_animate", 839, 260, 50, 120, 22);
    CB_animate->hide();
    Label5 = NewControl<QLabel>(Bereichbox, "Label5", 814, 8, 86, 100, 18);
    Bereichsgroesse = NewControl<QScrollBar>(Bereichbox, "Bereichsgroesse", 0, 110, 86, 200, 16);
    Bereichsgroesse->setOrientation(Qt::Horizontal);
    Bereichsgroesse->setRange(0, 50000);
    Bereichsgroesse->setPageStep(5000);
    BereichsgroesseValue = NewControl<QLabel>(Bereichbox, "BereichsgroesseValue", 0, 316, 86, 90, 18);
    Label6 = NewControl<QLabel>(Bereichbox, "Label6", 815, 8, 118, 100, 18);
    Bereichsmitte = NewControl<QScrollBar>(Bereichbox, "Bereichsmitte", 0, 110, 118, 200, 16);
    Bereichsmitte->setOrientation(Qt::Horizontal);
    BereichsmitteValue = NewControl<QLabel>(Bereichbox, "BereichsmitteValue", 0, 316, 118, 90, 18);
    // The detail range is set by keys as well: left and page down towards
    // smaller values, right and page up towards larger ones (a scroll bar's
    // keys run the other way by default).
    for (QScrollBar* bar : {Bereichsgroesse, Bereichsmitte}) {
        bar->setFocusPolicy(Qt::StrongFocus);
        bar->setInvertedControls(false);
    }

    GroupBox_Schwellwertverteilung =
        NewControl<QGroupBox>(TopPanel, "GroupBox_Schwellwertverteilung", 804, 0, 262, 410, 60);
    linarButton = NewControl<QToolButton>(GroupBox_Schwellwertverteilung, "linarButton", 816, 8, 24, 128, 24);
    exact4bigButton = NewControl<QToolButton>(GroupBox_Schwellwertverteilung, "exact4bigButton", 817, 140, 24, 128, 24);
    exact4smalButton =
        NewControl<QToolButton>(GroupBox_Schwellwertverteilung, "exact4smalButton", 818, 272, 24, 128, 24);
    for (QToolButton* b : {linarButton, exact4bigButton, exact4smalButton})
        b->setCheckable(true);

    BottomPanel = NewControl<QWidget>(this, "BottomPanel", 0, 0, 476, 580, kBottomPanelHeight);
    ProfilSpeichern = NewControl<QPushButton>(BottomPanel, "ProfilSpeichern", kSaveTextId, 8, 10, 120, 26);
    ProfilLoeschen = NewControl<QPushButton>(BottomPanel, "ProfilLoeschen", 820, 134, 10, 100, 26);
    Button_tempAnwenden = NewControl<QPushButton>(BottomPanel, "Button_tempAnwenden", kTrialTextId, 240, 10, 130, 26);
    Abbrechen = NewControl<QPushButton>(BottomPanel, "Abbrechen", 821, 470, 10, 100, 26);
    for (QPushButton* b : {ProfilSpeichern, ProfilLoeschen, Button_tempAnwenden})
        b->setEnabled(false);
    AnimateTimer = new QTimer(this);
    AnimateTimer->setObjectName("AnimateTimer");
    AnimateTimer->setInterval(400);

    WalkControls(this, [](QObject* control) {
        if (GetTag(control) != 0)
            Caption(control, GetTag(control));
    });

    connect(FarbProfilListBox, &QListWidget::itemClicked, this, [this] { FarbProfilListBoxClick(FarbProfilListBox); });
    const std::pair<QPushButton*, void (TFarbOptionForm::*)()> commands[] = {
        {ButtonNeuerWert, &TFarbOptionForm::ButtonNeuerWertClick},
        {ButtonWertLoeschen, &TFarbOptionForm::ButtonWertLoeschenClick},
        {Zwischenwerte, &TFarbOptionForm::ZwischenwerteClick},
        {Farbverlauf, &TFarbOptionForm::FarbverlaufClick},
        {ProfilSpeichern, &TFarbOptionForm::ProfilSpeichernClick},
        {ProfilLoeschen, &TFarbOptionForm::ProfilLoeschenClick},
        {Button_tempAnwenden, &TFarbOptionForm::Button_tempAnwendenClick}};
    for (const auto& [button, command] : commands)
        connect(button, &QPushButton::clicked, this, [this, button, command] {
            const bool focused = focusWidget() == button;
            (this->*command)();
            // A button its command greyed out has passed the focus on to the
            // next one, where a second Space would run that one's command
            // ("Zwischenwerte" after "löschen", "Abbrechen" after
            // "Probieren"); the colour bar takes it instead, where the user
            // goes on choosing.
            if (focused && !button->isEnabled() && isVisible() && ImageFarben->isVisible())
                ImageFarben->setFocus(Qt::OtherFocusReason);
        });
    connect(Abbrechen, &QPushButton::clicked, this, [this] { AbbrechenClick(); });
    connect(fromToButton, &QToolButton::clicked, this, [this] { fromToValuesChanged(fromToButton); });
    // Leaving a field the user changed takes its value; passing through one
    // (Tab on the way to a button) changes nothing.
    for (QLineEdit* edit : {fromValue, toValue})
        connect(edit, &QLineEdit::editingFinished, this, [this, edit] {
            if (edit->isModified())
                fromToValuesChanged(edit);
        });
    connect(MesswertButton, &QToolButton::clicked, this, [this] { MesswertButtonClick(); });
    connect(linarButton, &QToolButton::clicked, this, [this] { linarButtonClick(); });
    connect(exact4bigButton, &QToolButton::clicked, this, [this] { exact4bigButtonClick(); });
    connect(exact4smalButton, &QToolButton::clicked, this, [this] { exact4smalButtonClick(); });
    connect(Bereichsmitte, &QScrollBar::valueChanged, this, [this] {
        if (!settingBars_)
            BereichsmitteScroll();
    });
    connect(Bereichsgroesse, &QScrollBar::valueChanged, this, [this] {
        if (!settingBars_)
            BereichsgroesseScroll();
    });
    connect(CB_animate, &QCheckBox::clicked, this, [this] { CB_animateClick(); });
    connect(AnimateTimer, &QTimer::timeout, this, [this] { AnimateTimerTimer(); });
}

// --- setups

void TFarbOptionForm::PrepareSetup(FarbProfilPool* pool, CFarbProfil* profile, double minValue, double maxValue,
                                   std::function<void(int)> changeCallback, int* activeIndex, int suffixTextId)
{
    Pool = pool;
    Profile = profile;
    MinValue = minValue;
    MaxValue = maxValue;
    ChangeCallback = std::move(changeCallback);
    ActiveIndex = activeIndex;
    // A take-over of an earlier showing is no unsaved change of this one.
    Changed = false;
    PoolChanged = false;
    barEntry_ = -1;
    barColumn_ = BarColumn::Labels;
    setWindowTitle(DisplayText(GetText(kCaptionTextId) + GetText(suffixTextId)));
    FarbProfilListBox->clear();
    if (Pool)
        for (const auto& p : *Pool)
            AddItem(FarbProfilListBox, p->PoolKey);
    for (QPushButton* b : {ProfilSpeichern, ProfilLoeschen, Button_tempAnwenden})
        b->setEnabled(false);
}

void TFarbOptionForm::SetupForProfilePool(FarbProfilPool* pool, CFarbProfil* profile, double minValue,
                                          double maxValue, std::function<void(int)> changeCallback,
                                          int* activeIndex)
{
    PrepareSetup(pool, profile, minValue, maxValue, std::move(changeCallback), activeIndex, kPoolSuffixTextId);
    SetButtonText(ProfilSpeichern, kSaveTextId);
    ProfilSpeichern->show();
    ProfilLoeschen->show();
    SetButtonText(Button_tempAnwenden, kTrialTextId);
    CB_animate->hide();
    const int count = FarbProfilListBox->count();
    if (ActiveIndex && (*ActiveIndex < 0 || *ActiveIndex >= count))
        *ActiveIndex = 0;
    if (count > 0)
        SetSelectedRow(ActiveIndex ? *ActiveIndex : 0);
    FarbProfilListBoxClick(nullptr);
    InitRanges();
}

void TFarbOptionForm::SetupForMessfeld(FarbProfilPool* pool, CFarbProfil* profile, double minValue,
                                       double maxValue)
{
    PrepareSetup(pool, profile, minValue, maxValue, nullptr, nullptr, kFieldSuffixTextId);
    SetButtonText(ProfilSpeichern, kAcceptTextId);
    ProfilSpeichern->show();
    ProfilLoeschen->show();
    SetButtonText(Button_tempAnwenden, kSaveInPoolTextId);
    CB_animate->setChecked(false);
    CB_animate->hide();
    SetSelectedRow(-1);
    InitRanges();
}

void TFarbOptionForm::SetupForTemporaryChange(FarbProfilPool* pool, CFarbProfil* profile, double minValue,
                                              double maxValue, std::function<void(int)> changeCallback)
{
    PrepareSetup(pool, profile, minValue, maxValue, std::move(changeCallback), nullptr, kTemporarySuffixTextId);
    ProfilSpeichern->hide();
    ProfilLoeschen->hide();
    SetButtonText(Button_tempAnwenden, kTemporaryTakeOverTextId);
    CB_animate->setChecked(false);
    CB_animate->show();
    SetSelectedRow(-1);
    InitRanges();
}

TFarbOptionForm::SetupKind TFarbOptionForm::Setup() const
{
    if (!ChangeCallback)
        return SetupKind::Field;
    return ActiveIndex ? SetupKind::Pool : SetupKind::Temporary;
}

// --- helpers

int TFarbOptionForm::LastIndex() const
{
    return Profile ? static_cast<int>(Profile->Count) - 1 : 0;
}

double TFarbOptionForm::Threshold(int k) const
{
    if (!Profile || k < 0 || k > LastIndex())
        return 0.0;
    return Profile->Entries[static_cast<size_t>(k)].Threshold;
}

double TFarbOptionForm::FirstThreshold() const
{
    return LastIndex() >= 1 ? Threshold(1) : 0.0;
}

void TFarbOptionForm::SetButtonText(QPushButton* button, int textId)
{
    SetTag(button, textId);
    Caption(button, textId);
}

void TFarbOptionForm::SetSelectedRow(int row)
{
    FarbProfilListBox->setCurrentRow(row);
    if (row < 0)
        FarbProfilListBox->clearSelection();
}

void TFarbOptionForm::showEvent(QShowEvent* event)
{
    TFormDialog::showEvent(event);
    FormActivate();
}

bool TFarbOptionForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ImageFarben) {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            const QPoint at = mouse->position().toPoint();
            ImageFarben->setFocus(Qt::MouseFocusReason);
            ImageFarbenMouseDown(mouse->button(), at.x(), at.y());
            return true;
        }
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            return ColorBarKey(key->key(), key->modifiers());
        }
        case QEvent::FocusIn:
        case QEvent::FocusOut:
            ImageFarben->update();
            return false;
        case QEvent::Paint:
            // The bar first, then its cursor over it.
            static_cast<QObject*>(ImageFarben)->event(event);
            PaintBarCursor();
            return true;
        default:
            break;
        }
    }
    if (watched == FarbProfilListBox && event->type() == QEvent::KeyPress) {
        // A key that moves the list's selection (arrows, page keys, typing
        // a name's start) chooses that profile, as a click does: the list
        // takes the key first, then the choice is handled. Space or Enter
        // choose the line the list's cursor is on (where the list set it
        // when it took the focus, no key moves it).
        const int before = FarbProfilListBox->currentRow();
        const int key = static_cast<QKeyEvent*>(event)->key();
        static_cast<QObject*>(FarbProfilListBox)->event(event);
        const bool choose = key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter;
        if (FarbProfilListBox->currentRow() != before || (choose && FarbProfilListBox->currentRow() >= 0))
            FarbProfilListBoxClick(FarbProfilListBox);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TFarbOptionForm::reject()
{
    AbbrechenClick();
}

// --- editing

void TFarbOptionForm::FormActivate()
{
    if (!Profile)
        return;
    // An exact copy, not one through the text form: a cancel gives the
    // caller back its profile as it was, thresholds unrounded.
    *Backup = *Profile;
    InitRanges();
}

void TFarbOptionForm::InitRanges()
{
    if (!Profile)
        return;
    FirstMarker = 0;
    LastMarker = LastIndex();
    SetRange(FirstThreshold(), LastIndex() >= 1 ? Threshold(LastIndex()) : 0.0);
    DrawColorBar();
}

void TFarbOptionForm::DrawColorBar()
{
    Panel_markierung->hide();
    SelectedEntry = -1;
    if (!Profile)
        return;
    const int n = LastIndex();
    const int screen = ScreenHeight > 0                 ? ScreenHeight
                       : QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry().height()
                                                          : 768;
    RowHeight = std::max(1, ColorBarRowHeight(screen, n));

    int digits = 0, decimals = 0;
    for (int j = 1; j <= n; ++j) {
        digits = std::max(digits, CountIntegerDigits(Threshold(j)));
        decimals = std::max(decimals, CountDecimalDigits(Threshold(j)));
    }
    decimals = std::min(decimals, 3);
    char format[32];
    std::snprintf(format, sizeof format, "%%%d.%dlf", digits, decimals);
    LabelFormat = format;

    const int barHeight = RowHeight * (n + 1);
    // On a screen lower than this height the dialog gives up the empty room
    // below its bar and controls first, so that its buttons stay on the
    // screen; the bar's rows take half the screen's height at most.
    const int neededHeight = std::max(kBarTop + barHeight + kArrowHeight, kTopPanelHeight) + kBottomPanelHeight;
    const int clientHeight = std::max(
        neededHeight, std::min(std::max(RowHeight * std::max(n + 1, 12) + kTopPanelHeight + kBottomPanelHeight + 120,
                                        2 * kTopPanelHeight + kBottomPanelHeight),
                               AvailableClientHeight(screen)));
    resize(width(), clientHeight);
    BottomPanel->setGeometry(0, clientHeight - kBottomPanelHeight, width(), kBottomPanelHeight);
    KeepOnScreen();

    ImageFarben->setGeometry(kBarLeft, kBarTop, kBarWidth, std::max(barHeight, 1));
    QPixmap bar(kBarWidth, std::max(barHeight, 1));
    bar.fill(palette().color(QPalette::Window));
    {
        QPainter canvas(&bar);
        PainterFontCanvas fontCanvas(canvas);
        CFontSizer sizer(fontCanvas);
        sizer.FitText("0", kBarWidth / 2, RowHeight);
        // The widest label ends before the colour boxes.
        std::string widest;
        int widestWidth = 0;
        for (int j = 1; j <= n; ++j) {
            const std::string label = PrintLabel(LabelFormat, Threshold(j));
            const int labelWidth = canvas.fontMetrics().horizontalAdvance(QString::fromLatin1(label.c_str()));
            if (labelWidth > widestWidth) {
                widest = label;
                widestWidth = labelWidth;
            }
        }
        if (!widest.empty())
            sizer.FitText(widest, kLabelRoom, RowHeight);
        const QFontMetrics metrics = canvas.fontMetrics();
        for (int j = 0; j <= n; ++j) {
            const int y = (n - j) * RowHeight;
            if (j >= 1) {
                const std::string label = PrintLabel(LabelFormat, Threshold(j));
                canvas.setPen(Qt::black);
                // The text's top at the row's middle: the label stands on
                // the row's lower edge, where its band begins and where a
                // click on it is taken as meaning this threshold.
                canvas.drawText(0, y + RowHeight / 2 + metrics.ascent(), QString::fromLatin1(label.c_str()));
                canvas.setPen(WinColour(kGrey));
                const int lineY = y + RowHeight;
                const int textEnd = metrics.horizontalAdvance(QString::fromLatin1((label + "3").c_str()));
                canvas.drawLine(textEnd, lineY, 48, lineY);
                canvas.drawLine(82, lineY, kBarWidth, lineY);
            }
            canvas.fillRect(QRect(QPoint(50, y), QPoint(80, y + RowHeight - 1)), WinColour(Profile->Entries[j].Colour));
        }
        // The two arrows between which a gradient is filled.
        canvas.setPen(Qt::black);
        canvas.setBrush(Qt::black);
        for (int marker : {FirstMarker, LastMarker}) {
            const int centre = (n - marker) * RowHeight + RowHeight / 2;
            const QPoint tip(90, centre);
            const QPoint arrow[3] = {tip, QPoint(90 + kArrowHeight, centre - kArrowHeight / 2),
                                     QPoint(90 + kArrowHeight, centre + kArrowHeight / 2)};
            canvas.drawPolygon(arrow, 3);
        }
        sizer.Restore();
    }
    ImageFarben->setPixmap(bar);
    // Shown at once (the animation redraws from a timer), without letting
    // other messages through: this runs inside the dialog's show, before
    // its modal loop has started.
    if (ImageFarben->isVisible())
        ImageFarben->repaint();
}

int TFarbOptionForm::AvailableClientHeight(int screenHeight) const
{
    const QScreen* shown = ShownScreen(*this);
    // An injected screen height stands for the whole screen; the platform's
    // screen tells what its panels leave.
    const int available = ScreenHeight > 0 ? screenHeight
                          : shown          ? shown->availableGeometry().height()
                                           : screenHeight;
    // The window frame's caption and borders, known once the dialog shows.
    const int frame = isVisible() ? std::max(frameGeometry().height() - height(), 0) : kFrameAllowance;
    return available - std::max(frame, kFrameAllowance);
}

void TFarbOptionForm::KeepOnScreen()
{
    const QScreen* shown = ShownScreen(*this);
    if (!isVisible() || !shown)
        return;
    const QRect area = shown->availableGeometry();
    const QRect frame = frameGeometry();
    if (frame.bottom() > area.bottom())
        move(x(), std::max(area.top(), frame.top() - (frame.bottom() - area.bottom())));
}

void TFarbOptionForm::ImageFarbenMouseDown(Qt::MouseButton button, int x, int y)
{
    if (!Profile)
        return;
    const int k = ColorBarEntryAt(x, y, RowHeight, LastIndex());
    if (k < 0)
        return;
    const BarColumn column = x < 20 ? BarColumn::Labels : x < 50 ? BarColumn::Gap : x <= 80 ? BarColumn::Colours
                                                                                           : BarColumn::Arrows;
    // The keyboard's cursor goes where the mouse acted.
    barEntry_ = k;
    if (column != BarColumn::Gap)
        barColumn_ = column;
    ColorBarAction(column, k);
}

void TFarbOptionForm::ColorBarAction(BarColumn column, int k)
{
    if (!Profile)
        return;
    const int n = LastIndex();
    if (k < 0 || k > n)
        return;
    if (column == BarColumn::Labels) {
        if (k < 1)
            return;
        const std::string label = PrintLabel(LabelFormat, Threshold(k));
        SetCaption(Panel_markierung, label);
        const int textWidth = Panel_markierung->fontMetrics().horizontalAdvance(DisplayText(label));
        Panel_markierung->setGeometry(ImageFarben->x(), (n - k) * RowHeight + RowHeight / 2 + 80, textWidth + 6, 18);
        Panel_markierung->show();
        Panel_markierung->raise();
        SelectedEntry = k;
        ButtonWertLoeschen->setEnabled(true);
        ImageFarben->update();
    } else if (column == BarColumn::Gap) {
        Panel_markierung->hide();
        ButtonWertLoeschen->setEnabled(false);
    } else if (column == BarColumn::Colours) {
        int colour = Profile->Entries[static_cast<size_t>(k)].Colour;
        if (ChooseColorDialog(colour)) {
            Profile->SetEntryColor(static_cast<unsigned>(k), colour);
            ProfileChanged();
        }
        DrawColorBar();
    } else {
        if (std::abs(FirstMarker - k) < std::abs(LastMarker - k))
            FirstMarker = k;
        else
            LastMarker = k;
        DrawColorBar();
    }
}

void TFarbOptionForm::ButtonNeuerWertClick()
{
    Panel_markierung->hide();
    SelectedEntry = -1;
    if (!Profile)
        return;
    std::string text;
    if (!InputQuery(GetText(kNewValueCaptionTextId), GetText(kNewValuePromptTextId), text))
        return;
    double value = 0;
    if (!TryStrToFloat(text, value)) {
        ShowMessage("'" + QuotedPiece(text) + "'" + NoNumberText());
        return;
    }
    Profile->InsertThreshold(value, CFarbProfil::White);
    ProfileChanged();
}

void TFarbOptionForm::ButtonWertLoeschenClick()
{
    if (Profile && SelectedEntry >= 1 && SelectedEntry <= LastIndex() && Profile->Count > 2)
        Profile->DeleteEntry(SelectedEntry);
    Panel_markierung->hide();
    SelectedEntry = -1;
    GreyWhileBusy(ButtonWertLoeschen);
    ProfileChanged();
}

void TFarbOptionForm::ZwischenwerteClick()
{
    if (!Profile)
        return;
    const int n = LastIndex();
    std::vector<double> t;
    for (int k = 0; k <= n; ++k)
        t.push_back(Threshold(k));
    for (int r = 1; r <= n - 1; ++r) {
        // Entries 2r - 1 and 2r are the former r and r + 1 by now.
        const auto& entries = Profile->Entries;
        const ColorValue mixed = MixColors(static_cast<ColorValue>(entries[static_cast<size_t>(2 * r - 1)].Colour),
                                           static_cast<ColorValue>(entries[static_cast<size_t>(2 * r)].Colour), 0.5);
        Profile->InsertThreshold(FiniteMidpoint(t[static_cast<size_t>(r)], t[static_cast<size_t>(r) + 1]),
                                 static_cast<int>(mixed));
    }
    ProfileChanged();
}

void TFarbOptionForm::FarbverlaufClick()
{
    Panel_markierung->hide();
    SelectedEntry = -1;
    if (!Profile)
        return;
    Profile->InterpolateColors(FirstMarker, LastMarker);
    ProfileChanged();
}

void TFarbOptionForm::ProfileChanged()
{
    Changed = true;
    ProfilSpeichern->setEnabled(true);
    if (Setup() == SetupKind::Temporary)
        Button_tempAnwenden->setEnabled(true);
    InitRanges();
    if (ChangeCallback)
        ChangeCallback(1);
}

void TFarbOptionForm::FarbProfilListBoxClick(QObject* sender)
{
    const int row = FarbProfilListBox->currentRow();
    const bool selected = row >= 0 && Pool && row < static_cast<int>(Pool->size());
    if (Changed && selected) {
        if (MessageBox(GetText(kLoseChangesTextId), "", MsgButtons::YesNo) != MsgAnswer::Yes)
            return;
        ProfilSpeichern->setEnabled(false);
        Button_tempAnwenden->setEnabled(false);
    }
    const SetupKind setup = Setup();
    ProfilLoeschen->setEnabled(setup == SetupKind::Pool && row >= kFirstDeletablePoolIndex);
    if (selected && Profile) {
        if (setup == SetupKind::Pool) {
            ProfilSpeichern->setEnabled(false);
            Changed = false;
            if (ActiveIndex)
                *ActiveIndex = row;
        } else {
            Changed = setup == SetupKind::Field;
            ProfilSpeichern->setEnabled(!CB_animate->isChecked());
            Button_tempAnwenden->setEnabled(true);
        }
        const CFarbProfil& chosen = *(*Pool)[static_cast<size_t>(row)];
        Profile->Assign(chosen);
        Profile->PoolKey = chosen.PoolKey;
        // The choice of the pool setup is kept at once (its index goes to
        // the settings): a cancel of later edits returns to the profile as
        // chosen, not to the one before, which the settings no longer name.
        if (setup == SetupKind::Pool)
            *Backup = *Profile;
    }
    InitRanges();
    if (ChangeCallback && setup == SetupKind::Pool)
        ChangeCallback(1);
    else if (ChangeCallback && setup == SetupKind::Temporary)
        ChangeCallback(2);
}

bool TFarbOptionForm::AskNameAndAppend()
{
    if (!Profile || !Pool)
        return false;
    std::string name;
    // An empty name would be an empty key in the settings' pool section,
    // where the profile could not be found again: it is asked for again.
    while (name.empty() || name.find('=') != std::string::npos) {
        if (name.find('=') != std::string::npos)
            MessageBox(GetText(kNoNumberOrBadNameTextId), GetText(kErrorCaptionTextId), MsgButtons::Ok);
        name = ProfileNameProposal(*Profile);
        if (!InputQuery(GetText(kNameCaptionTextId), GetText(kNamePromptTextId), name))
            return false;
    }
    Profile->PoolKey = name;
    Pool->push_back(PoolCopy(*Profile, name));
    PoolChanged = true;
    AddItem(FarbProfilListBox, name);
    SetSelectedRow(FarbProfilListBox->count() - 1);
    return true;
}

void TFarbOptionForm::TryProfile()
{
    if (Profile)
        Profile->Assign(CFarbProfil(*Profile));
    Button_tempAnwenden->setEnabled(false);
    SetSelectedRow(-1);
    ProfilLoeschen->setEnabled(false);
    if (ChangeCallback)
        ChangeCallback(0);
    ProfilSpeichern->setEnabled(false);
    Changed = false;
}

void TFarbOptionForm::ProfilSpeichernClick()
{
    if (!Profile)
        return;
    if (Setup() == SetupKind::Pool) {
        if (!AskNameAndAppend())
            return;
        Backup->Assign(*Profile);
        Backup->PoolKey = Profile->PoolKey;
        // Saved, the button greys and hands its focus to no neighbour:
        // "delete" beside it would take the next key.
        GreyWhileBusy(ProfilSpeichern);
        ProfilLoeschen->setEnabled(true);
        Changed = false;
        FarbProfilListBoxClick(nullptr);
        return;
    }
    if (CB_animate->isChecked()) {
        static const std::string kAnimated = "animated_color";
        if (Pool) {
            // The animated profile is replaced where it stands: the pool
            // profiles after it keep their places, so the settings' active
            // index still names the profile the user chose.
            const auto found = std::find_if(Pool->begin(), Pool->end(),
                                            [](const auto& p) { return p->PoolKey == kAnimated; });
            if (found != Pool->end()) {
                *found = PoolCopy(*Profile, kAnimated);
            } else {
                Pool->push_back(PoolCopy(*Profile, kAnimated));
                AddItem(FarbProfilListBox, kAnimated);
            }
            PoolChanged = true;
        }
        // The button goes from sight with the focus of its press: the focus
        // leaves it first, so that no neighbour ("delete") takes the next key.
        ProfilSpeichern->clearFocus();
        ProfilSpeichern->hide();
        return;
    }
    Changed = true;
    if (ChangeCallback) {
        SetSelectedRow(-1);
        ProfilLoeschen->setEnabled(false);
        Profile->Assign(CFarbProfil(*Profile));
        InitRanges();
        ChangeCallback(0);
    }
    ProfilSpeichern->setEnabled(false);
    done(QDialog::Accepted);
    AnimateTimer->stop();
    CB_animate->setChecked(false);
    CB_animate->setEnabled(true);
}

void TFarbOptionForm::ProfilLoeschenClick()
{
    if (!ChangeCallback || !Pool)
        return;
    const int row = FarbProfilListBox->currentRow();
    if (row < kFirstDeletablePoolIndex || row >= static_cast<int>(Pool->size()))
        return;
    Pool->erase(Pool->begin() + row);
    PoolChanged = true;
    RemoveRow(FarbProfilListBox, row);
    ProfilSpeichern->setEnabled(false);
    Changed = false;
    SetSelectedRow(FarbProfilListBox->count() > 0 ? 0 : -1);
    FarbProfilListBoxClick(nullptr);
}

void TFarbOptionForm::Button_tempAnwendenClick()
{
    if (!CB_animate->isHidden() && CB_animate->isChecked()) {
        if (GetTag(Button_tempAnwenden) == 837) {
            AnimateTimer->start();
            fromValue->setEnabled(false);
            toValue->setEnabled(false);
            CB_animate->setEnabled(false);
            SetButtonText(Button_tempAnwenden, 838);
            ProfilSpeichern->setEnabled(false);
        } else {
            AnimateTimer->stop();
            fromValue->setEnabled(true);
            toValue->setEnabled(true);
            CB_animate->setEnabled(true);
            SetButtonText(Button_tempAnwenden, 837);
            ProfilSpeichern->setEnabled(true);
        }
        return;
    }
    if (Setup() != SetupKind::Field) {
        TryProfile();
        return;
    }
    if (!AskNameAndAppend())
        return;
    Button_tempAnwenden->setEnabled(false);
    Changed = false;
}

void TFarbOptionForm::AbbrechenClick()
{
    if (Profile) {
        switch (Setup()) {
        case SetupKind::Pool:
            if (Changed) {
                if (MessageBox(GetText(kLoseChangesTextId), "", MsgButtons::YesNo) != MsgAnswer::Yes)
                    return;
                Profile->Assign(*Backup);
                InitRanges();
            }
            break;
        case SetupKind::Temporary:
            InitRanges();
            break;
        case SetupKind::Field:
            *Profile = *Backup;
            InitRanges();
            break;
        }
    }
    if (ChangeCallback)
        ChangeCallback(0);
    ProfilSpeichern->setEnabled(false);
    Changed = false;
    done(QDialog::Accepted);
    AnimateTimer->stop();
    CB_animate->setChecked(false);
    CB_animate->setEnabled(true);
    fromValue->setEnabled(true);
    toValue->setEnabled(true);
}
