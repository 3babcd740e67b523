#include "data/JoinMessfeldForm.h"

#include "data/DataServices.h"
#include "data/QelDatei.h"
#include "data/ReadFailure.h"
#include "modules/CControlBoxForm.h"
#include "modules/TextLookup.h"
#include "platform/QuotedPiece.h"
#include "platform/Application.h"
#include "platform/BusyControl.h"
#include "platform/Controls.h"
#include "platform/Fonts.h"
#include "platform/KeyCanvas.h"
#include "platform/Numbers.h"
#include "platform/StepProgress.h"
#include "platform/Tags.h"
#include "platform/WidgetText.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {

const std::string FormLineBreak = "\r\n";
const std::string Unknown = "???";

// Margin kept right of and below the selected item when the view scrolls to it.
constexpr int ScrollMargin = 20;
// Cells an arrow key moves the selected field by on the placement image;
// with Ctrl one.
constexpr int KeyStepCells = 10;
// The scale legend: 30 pixels are 10 cells.
constexpr int LegendBar = 30;
constexpr int LegendTick = 3;
// The first field version whose header carries the orientation flags.
constexpr int JoinedFieldVersion = 322;

// The placement image: shows the form's bitmap and hands the mouse and the
// keys to the form. It takes the focus by Tab or a click and shows it by a
// frame along the part in sight.
class JoinImageView : public TKeyCanvas {
public:
    JoinImageView(TJoinMessfeldForm* form, QWidget* parent) : TKeyCanvas(parent), form_(form)
    {
        setObjectName("JoinFieldImage");
        setMouseTracking(true);
        OnKey = [form](int key, Qt::KeyboardModifiers modifiers) { return form->JoinFieldImageKey(key, modifiers); };
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.drawImage(0, 0, form_->Image());
        PaintFocus(p);
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        form_->JoinFieldImageMouseDown(e->button(), e->position().toPoint().x(), e->position().toPoint().y());
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        form_->JoinFieldImageMouseMove(e->position().toPoint().x(), e->position().toPoint().y());
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        form_->JoinFieldImageMouseUp(e->button(), e->position().toPoint().x(), e->position().toPoint().y());
    }

private:
    TJoinMessfeldForm* form_;
};

std::vector<CMessfeld*> FieldsOf(const CQelDatei* project)
{
    return project ? std::vector<CMessfeld*>(project->Fields.begin(), project->Fields.end()) : std::vector<CMessfeld*>{};
}

} // namespace

bool JoinFieldsOfProject(CQelDatei& project, QWidget* owner, int lengthUnit)
{
    TJoinMessfeldForm form(owner, &project, lengthUnit);
    return form.exec() == QDialog::Accepted && form.ResultField != nullptr;
}

TJoinMessfeldForm::TJoinMessfeldForm(QWidget* owner, CQelDatei* project, int lengthUnit)
    : TFormDialog(owner), Join(FieldsOf(project), 0, 0), Project(project), LengthUnit(JoinLengthUnit(lengthUnit))
{
    setObjectName("JoinMessfeldForm");
    setFont(MakeFont("MS Sans Serif", -11));
    SetTag(this, TXT_JOIN_CAPTION);
    setFixedSize(ClientWidth, ClientHeight);

    MFJoin_Memo = NewControl<QPlainTextEdit>(this, "MFJoin_Memo", 0, 8, 8, 241, 81);
    MFJoin_Memo->setReadOnly(true);
    GroupBox1 = NewControl<QGroupBox>(this, "GroupBox1", TXT_JOIN_FIELDS, 8, 96, 241, 297);
    SourceFields_CheckListBox = NewControl<QListWidget>(GroupBox1, "SourceFields_CheckListBox", 0, 8, 20, 225, 189);
    Label_Ausdehnung1 = NewControl<QLabel>(GroupBox1, "Label_Ausdehnung1", TXT_JOIN_EXTENT, 8, 216, 225, 13);
    Label_Size_Item = NewControl<QLabel>(GroupBox1, "Label_Size_Item", 0, 8, 232, 225, 13);
    Button_TurnItem = NewControl<QPushButton>(GroupBox1, "Button_TurnItem", 0, 8, 256, 121, 25);
    Label_Ausdehnung2 = NewControl<QLabel>(this, "Label_Ausdehnung2", TXT_JOIN_EXTENT, 8, 400, 241, 13);
    Label_Size_Result = NewControl<QLabel>(this, "Label_Size_Result", 0, 8, 416, 241, 13);
    Label1 = NewControl<QLabel>(this, "Label1", TXT_JOIN_ORIGIN, 8, 440, 241, 13);
    RB_lo_Orientation = NewControl<QRadioButton>(this, "RB_lo_Orientation", TXT_JOIN_UPPER_LEFT, 8, 458, 117, 17);
    RB_ro_Orientation = NewControl<QRadioButton>(this, "RB_ro_Orientation", TXT_JOIN_UPPER_RIGHT, 128, 458, 121, 17);
    RB_lu_Orientation = NewControl<QRadioButton>(this, "RB_lu_Orientation", TXT_JOIN_LOWER_LEFT, 8, 478, 117, 17);
    RB_ru_Orientation = NewControl<QRadioButton>(this, "RB_ru_Orientation", TXT_JOIN_LOWER_RIGHT, 128, 478, 121, 17);
    RB_lo_Orientation->setChecked(true);
    Button_CreateJoinField = NewControl<QPushButton>(this, "Button_CreateJoinField", TXT_JOIN_CREATE, 8, 528, 241, 25);
    Button_Abort = NewControl<QPushButton>(this, "Button_Abort", TXT_JOIN_ABORT, 88, 564, 81, 25);
    GroupBox2 = NewControl<QGroupBox>(this, "GroupBox2", TXT_JOIN_PREVIEW, 256, 8, 536, 584);
    Image_ScrollBox = NewControl<QScrollArea>(GroupBox2, "Image_ScrollBox", 0, 8, 20, 520, 556);
    Image_ScrollBox->setWidgetResizable(false);
    JoinFieldImage = new JoinImageView(this, nullptr);
    Image_ScrollBox->setWidget(JoinFieldImage);
    // The image is drawn where the scroll box shows it.
    for (QScrollBar* bar : {Image_ScrollBox->horizontalScrollBar(), Image_ScrollBox->verticalScrollBar()})
        QObject::connect(bar, &QScrollBar::valueChanged, this, [this] {
            if (!Bitmap.isNull())
                RedrawJoinImage();
        });
    // The image takes the keys itself (its scroll box does not): in the Tab
    // order right after the list of fields it places.
    Image_ScrollBox->setFocusPolicy(Qt::NoFocus);
    setTabOrder(SourceFields_CheckListBox, JoinFieldImage);
    setTabOrder(JoinFieldImage, Button_TurnItem);

    for (const CMessfeldJoin::Entry& entry : Join.Entries) {
        auto* item = new QListWidgetItem(DisplayText(entry.Text), SourceFields_CheckListBox);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    connect(SourceFields_CheckListBox, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        const int row = SourceFields_CheckListBox->row(item);
        const bool checked = item->checkState() == Qt::Checked;
        if (row >= 0 && row < static_cast<int>(Join.Entries.size()) && checked != (Join.Entries[row].Item != nullptr))
            SourceFields_CheckListBoxClickCheck(row);
    });
    connect(SourceFields_CheckListBox, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { SourceFields_CheckListBoxClick(SourceFields_CheckListBox->row(item)); });
    connect(SourceFields_CheckListBox, &QListWidget::currentRowChanged, this,
            [this](int row) { SourceFields_CheckListBoxClick(row); });
    connect(Button_TurnItem, &QPushButton::clicked, this, [this] { Button_TurnItemClick(); });
    connect(Button_CreateJoinField, &QPushButton::clicked, this, [this] { Button_CreateJoinFieldClick(); });
    connect(Button_Abort, &QPushButton::clicked, this, [this] { reject(); });

    // Every control with a text id gets its text.
    SetCaption(this, ::GetText(TXT_JOIN_CAPTION));
    WalkControls(this, [](QObject* control) {
        if (const int id = GetTag(control))
            SetCaption(control, ::GetText(id));
    });
    SetText(MFJoin_Memo, ::GetText(TXT_JOIN_HINT_START));

    // The image fills the scroll box until the placement needs more room.
    const QSize room = Image_ScrollBox->maximumViewportSize();
    Join.ImageWidth = room.width();
    Join.ImageHeight = room.height();
    Bitmap = QImage(Join.ImageWidth, Join.ImageHeight, QImage::Format_ARGB32_Premultiplied);
    Bitmap.fill(Background());
    JoinFieldImage->setFixedSize(Bitmap.size());
    SetCaption(Label_Size_Item, Unknown);
    SetCaption(Label_Size_Result, Unknown);
    Button_CreateJoinField->setEnabled(false);
    Join.PressedWithoutMove = true;
    RedrawJoinImage();
}

TJoinMessfeldForm::~TJoinMessfeldForm() = default;

void TJoinMessfeldForm::reject()
{
    if (!busy_)
        QDialog::reject();
}

QColor TJoinMessfeldForm::Background() const
{
    return Image_ScrollBox->palette().color(QPalette::Window);
}

std::string TJoinMessfeldForm::Suffix() const
{
    return JoinUnitSuffix(LengthUnit);
}

void TJoinMessfeldForm::SyncList()
{
    const QSignalBlocker block(SourceFields_CheckListBox);
    const int entries = static_cast<int>(Join.Entries.size());
    if (SourceFields_CheckListBox->count() > entries)
        SourceFields_CheckListBox->model()->removeRows(entries, SourceFields_CheckListBox->count() - entries);
    for (int row = 0; row < static_cast<int>(Join.Entries.size()); ++row) {
        const CMessfeldJoin::Entry& entry = Join.Entries[row];
        QListWidgetItem* item = SourceFields_CheckListBox->item(row);
        item->setText(DisplayText(entry.Text));
        item->setCheckState(entry.Item ? Qt::Checked : Qt::Unchecked);
    }
    SourceFields_CheckListBox->setCurrentRow(Join.SelectedIndex);
}

// ---- prompts ---------------------------------------------------------------

TControlBox* TJoinMessfeldForm::PromptBox()
{
    if (ControlBox)
        return ControlBox;
    if (!ownBox_)
        ownBox_ = new TControlBox(this);
    return ownBox_;
}

int TJoinMessfeldForm::WaitPrompt(TControlBox* box)
{
    // The box must take the user's input while this dialog runs modally.
    const Qt::WindowModality before = box->windowModality();
    box->setWindowModality(Qt::ApplicationModal);
    const int code = box->WaitForResult();
    box->setWindowModality(before);
    return code;
}

void TJoinMessfeldForm::ShowPrompt(const JoinMessage& message)
{
    TControlBox* box = PromptBox();
    box->SetTitle(message.Title);
    box->ShowText(message.Text);
    box->ShowOneButton(::GetText(TXT_JOIN_CONTINUE));
    WaitPrompt(box);
}

std::string TJoinMessfeldForm::AskName()
{
    std::string prompt = ::GetText(TXT_JOIN_NAME_PROMPT);
    std::string proposal = Join.ProposedName();
    for (;;) {
        TControlBox* box = PromptBox();
        box->SetTitle(::GetText(TXT_JOIN_CAPTION));
        // Always a line of input, also for a proposal holding '#'.
        box->AskInput(prompt, "", -1);
        SetText(box->StringInput, proposal);
        box->ShowOneButton(::GetText(TXT_JOIN_CONTINUE));
        // The name is kept as Windows-1252: one with characters the code
        // page lacks is refused, naming them, and asked again as typed.
        std::string name;
        do
            WaitPrompt(box);
        while (!box->TakeInput(name));
        if (JoinNameValid(name))
            return name;
        prompt = ::GetText(TXT_JOIN_NAME_PROMPT) + FormLineBreak + FormLineBreak + ::GetText(TXT_JOIN_NAME_RULE);
        proposal = name;
    }
}

// ---- handlers --------------------------------------------------------------

void TJoinMessfeldForm::SourceFields_CheckListBoxClickCheck(int index)
{
    if (busy_ || index < 0 || index >= static_cast<int>(Join.Entries.size()))
        return;
    const QListWidgetItem* row = SourceFields_CheckListBox->item(index);
    const bool checked = row && row->checkState() == Qt::Checked;
    if (!Join.BaseChosen) {
        if (!checked)
            return;
        const std::vector<JoinMessage> messages = Join.Check(index);
        SyncList();
        busy_ = true;
        for (const JoinMessage& message : messages)
            ShowPrompt(message);
        busy_ = false;
        if (Join.BaseChosen)
            SetText(MFJoin_Memo, ::GetText(TXT_JOIN_HINT_PLACE));
    } else if (checked) {
        Join.Check(index);
        SyncList();
        Image_ScrollBox->horizontalScrollBar()->setValue(0);
        Image_ScrollBox->verticalScrollBar()->setValue(0);
    } else {
        // The base cannot be unchecked: the list shows it checked again.
        Join.Uncheck(index);
        SyncList();
    }
    RedrawJoinImage();
}

void TJoinMessfeldForm::SourceFields_CheckListBoxClick(int index)
{
    if (busy_ || !Join.BaseChosen)
        return;
    Join.Select(index);
    RedrawJoinImage();
}

void TJoinMessfeldForm::Button_TurnItemClick()
{
    if (!busy_ && Join.TurnSelected())
        RedrawJoinImage();
}

void TJoinMessfeldForm::JoinFieldImageMouseDown(Qt::MouseButton button, int x, int y)
{
    if (busy_ || button != Qt::LeftButton)
        return;
    Join.MouseDown(x, y);
    {
        const QSignalBlocker block(SourceFields_CheckListBox);
        SourceFields_CheckListBox->setCurrentRow(Join.SelectedIndex);
    }
    RedrawJoinImage();
}

bool TJoinMessfeldForm::JoinFieldImageKey(int key, Qt::KeyboardModifiers modifiers)
{
    if (busy_ || !Join.BaseChosen)
        return false;
    modifiers &= ~Qt::KeypadModifier;
    bool handled = false;
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down: {
        if (modifiers & ~Qt::ControlModifier)
            return false;
        const int step = modifiers == Qt::ControlModifier ? 1 : KeyStepCells;
        const int dx = key == Qt::Key_Left ? -step : key == Qt::Key_Right ? step : 0;
        const int dy = key == Qt::Key_Up ? -step : key == Qt::Key_Down ? step : 0;
        handled = Join.MoveSelected(dx, dy);
        break;
    }
    case Qt::Key_Space:
        if (modifiers & ~Qt::ShiftModifier)
            return false;
        handled = Join.SelectNextChecked(modifiers == Qt::ShiftModifier);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (modifiers != Qt::NoModifier || !Join.SelectedItem || Join.Dragging())
            return false;
        Join.NextCornerPair();
        handled = true;
        break;
    default:
        return false;
    }
    if (handled) {
        const QSignalBlocker block(SourceFields_CheckListBox);
        SourceFields_CheckListBox->setCurrentRow(Join.SelectedIndex);
    }
    RedrawJoinImage();
    // A key taken by the image is not passed on, also where it changed
    // nothing (no field selected yet).
    return true;
}

void TJoinMessfeldForm::JoinFieldImageMouseMove(int x, int y)
{
    if (busy_)
        return;
    bool redraw = Join.MouseMove(x, y);
    const int sx = Image_ScrollBox->horizontalScrollBar()->value();
    const int sy = Image_ScrollBox->verticalScrollBar()->value();
    if (sx != ScrollX || sy != ScrollY) {
        ScrollX = sx;
        ScrollY = sy;
        redraw = true;
    }
    if (redraw)
        RedrawJoinImage();
}

void TJoinMessfeldForm::JoinFieldImageMouseUp(Qt::MouseButton button, int x, int y)
{
    if (busy_ || !Join.Dragging())
        return;
    Join.MouseUp();
    RedrawJoinImage();
}

int TJoinMessfeldForm::Corner() const
{
    if (RB_ro_Orientation->isChecked())
        return JOIN_UPPER_RIGHT;
    if (RB_lu_Orientation->isChecked())
        return JOIN_LOWER_LEFT;
    if (RB_ru_Orientation->isChecked())
        return JOIN_LOWER_RIGHT;
    return JOIN_UPPER_LEFT;
}

void TJoinMessfeldForm::Button_CreateJoinFieldClick()
{
    if (busy_ || !Join.BaseChosen)
        return;
    // A field wider or higher than a ruler reaches is not made: the user
    // is told and can move the fields closer.
    if (const std::string refusal = Join.ExtentRefusal(LengthUnit); !refusal.empty()) {
        DataEnv().ShowMessage(refusal);
        return;
    }
    busy_ = true;
    GreyWhileBusy(Button_CreateJoinField);
    // The percentage done in the button, and the windows kept alive, once
    // per percent rather than per cell.
    std::unique_ptr<CMessfeld> result(Join.BuildResult(Corner(), [this](int percent) {
        SetCaption(Button_CreateJoinField, IntToStr(percent) + "%");
        if (Application)
            Application->ProcessMessages();
    }));
    SetCaption(Button_CreateJoinField, ::GetText(TXT_JOIN_CREATE));
    if (!result) {
        busy_ = false;
        RedrawJoinImage();
        return;
    }
    // The result takes the current format (at least its project's), whose
    // header keeps the chosen origin corner (Flags).
    if (Project)
        result->Version = std::max(result->Version, std::max(Project->Version, JoinedFieldVersion));
    result->Name = AskName();
    const std::string name = result->Name;
    // The joined cells come from the fields as this project read them:
    // where another program changed one of them in the file since, nothing
    // is written, the user is told and the dialog closes; the project then
    // shows what the file holds.
    std::vector<CMessfeld*> sources;
    for (const CMessfeldJoin::Entry& entry : Join.Entries)
        if (entry.Item)
            sources.push_back(entry.Field);
    if (std::string changed; Project && Project->FieldsChangedOnDisk(sources, changed)) {
        Project->LastRefusal = CQelDatei::Refusal::ChangedTooOnDisk;
        Project->RefusedField = changed;
        DataEnv().ShowMessage(Project->RefusalText());
        Project->Refresh();
        busy_ = false;
        done(QDialog::Rejected);
        return;
    }
    ResultField = result.get();
    bool added = false;
    if (Project) {
        // Adding the field writes the whole project: a big one takes a while.
        const StepProgress step(SavingStepText(Project->FileName));
        added = Project->AddField(ResultField);
    }
    if (!added) {
        // Not added (no free name, or the file could not be written): the
        // project is as it was, the field goes and the user can try again.
        ResultField = nullptr;
        busy_ = false;
        // Why: what another program did to the file, a file not read whole,
        // no free name, or the system's reason the write failed.
        const std::string why = Project ? Project->RefusalReason() : std::string();
        DataEnv().ShowMessage(::GetText(TXT_JOIN_REFUSED) + FormLineBreak + QuotedPiece(name) + FormLineBreak + ::GetText(TXT_JOIN_PROJECT_FILE)
                              + ": " + (Project ? Project->FileName : std::string())
                              + (why.empty() ? "" : FormLineBreak + FormLineBreak + why));
        RedrawJoinImage();
        return;
    }
    result.release(); // the project owns it now
    busy_ = false;
    accept();
}

// ---- drawing ---------------------------------------------------------------

void TJoinMessfeldForm::UpdateResultSize()
{
    JoinImageChange change;
    if (!Join.UpdateResultSize(&change)) {
        SetCaption(Label_Size_Result, Unknown);
        return;
    }
    if (change.Resized) {
        Bitmap = QImage(Join.ImageWidth, Join.ImageHeight, QImage::Format_ARGB32_Premultiplied);
        JoinFieldImage->setFixedSize(Bitmap.size());
    }
    QScrollBar* h = Image_ScrollBox->horizontalScrollBar();
    QScrollBar* v = Image_ScrollBox->verticalScrollBar();
    if (change.ScrollToRight)
        h->setValue(h->maximum());
    if (change.ScrollToBottom)
        v->setValue(v->maximum());
    if (change.ScrollToLeft)
        h->setValue(0);
    if (change.ScrollToTop)
        v->setValue(0);
    const int w = Join.ResultColumns();
    const int hgt = Join.ResultRows();
    SetCaption(Label_Size_Result, "(" + IntToStr(w) + "x" + IntToStr(hgt) + ") (" + JoinLength(double(w - 1) * Join.BaseStepX, LengthUnit)
                                      + "x" + JoinLength(double(hgt - 1) * Join.BaseStepY, LengthUnit) + ")" + Suffix());
}

void TJoinMessfeldForm::ScrollSelectedIntoView()
{
    const MFJoinItem& item = *Join.SelectedItem;
    QScrollBar* h = Image_ScrollBox->horizontalScrollBar();
    QScrollBar* v = Image_ScrollBox->verticalScrollBar();
    const int vw = Image_ScrollBox->viewport()->width();
    const int vh = Image_ScrollBox->viewport()->height();
    if (item.X < h->value())
        h->setValue(item.X);
    else if (item.X + item.DisplayedWidth() + ScrollMargin > h->value() + vw)
        h->setValue(item.X + item.DisplayedWidth() + ScrollMargin - vw);
    if (item.Y < v->value())
        v->setValue(item.Y);
    else if (item.Y + item.DisplayedHeight() + ScrollMargin > v->value() + vh)
        v->setValue(item.Y + item.DisplayedHeight() + ScrollMargin - vh);
}

QRect TJoinMessfeldForm::VisibleImageRect() const
{
    // The box's own size: its view within never exceeds it, also before
    // the box is first laid out.
    const QRect shown(Image_ScrollBox->horizontalScrollBar()->value(), Image_ScrollBox->verticalScrollBar()->value(),
                      Image_ScrollBox->width(), Image_ScrollBox->height());
    return shown.intersected(Bitmap.rect());
}

void TJoinMessfeldForm::RedrawJoinImage()
{
    // Bringing the selected field into view scrolls, which draws anew: once
    // this drawing is done.
    if (redrawing_) {
        redrawAgain_ = true;
        return;
    }
    redrawing_ = true;
    redrawAgain_ = false;
    DrawJoinImage();
    // Once more, for the part that scrolled into view; that drawing keeps
    // the view where it is.
    if (redrawAgain_)
        DrawJoinImage();
    redrawing_ = false;
}

void TJoinMessfeldForm::DrawJoinImage()
{
    const bool dragging = Join.Dragging();
    if (!dragging) {
        UpdateResultSize();
        Button_CreateJoinField->setEnabled(Join.BaseChosen && !busy_);
    } else {
        Button_CreateJoinField->setEnabled(false);
    }
    const QColor background = Background();
    if (Bitmap.size() != QSize(Join.ImageWidth, Join.ImageHeight)) {
        Bitmap = QImage(Join.ImageWidth, Join.ImageHeight, QImage::Format_ARGB32_Premultiplied);
        Bitmap.fill(background);
        DragBackground = QImage();
    }
    // Only the part of the image the scroll box shows is drawn: the work
    // follows the preview's size, not the fields'. Scrolling draws anew.
    const QRect visible = VisibleImageRect();
    if (!dragging || DragArea != visible)
        DragBackground = QImage();

    QPainter canvas(&Bitmap);
    canvas.setClipRect(visible);
    canvas.fillRect(visible, background);
    MFJoinItem* selected = Join.SelectedItem;
    if (DragBackground.isNull()) {
        if (!dragging) {
            // The selected item is drawn highlighted on top below.
            for (MFJoinItem* item : Join.CheckedItems())
                if (item != selected)
                    item->Draw(canvas, visible, background, false);
        } else {
            // Everything but the dragged item once per drag.
            DragBackground = QImage(visible.size(), QImage::Format_ARGB32_Premultiplied);
            DragBackground.fill(background);
            DragArea = visible;
            QPainter back(&DragBackground);
            back.translate(-visible.topLeft());
            for (MFJoinItem* item : Join.CheckedItems())
                if (item != selected)
                    item->Draw(back, visible, background, false);
        }
    }
    if (!DragBackground.isNull())
        canvas.drawImage(DragArea.topLeft(), DragBackground);

    if (!selected) {
        SetCaption(Button_TurnItem, ::GetText(TXT_JOIN_TURN) + "??");
        Button_TurnItem->setEnabled(false);
        SetCaption(Label_Size_Item, Unknown);
    } else {
        selected->Draw(canvas, visible, background, true);
        ScrollSelectedIntoView();
        if (Join.PreviousItem && Join.PreviousItem != selected)
            ShowCornerDistance(canvas, *Join.PreviousItem, *selected);
        const int columns = selected->DisplayedColumns();
        const int rows = selected->DisplayedRows();
        SetCaption(Label_Size_Item, "(" + IntToStr(columns) + "x" + IntToStr(rows) + ") ("
                                        + JoinLength(double(columns - 1) * Join.BaseStepX, LengthUnit) + "x"
                                        + JoinLength(double(rows - 1) * Join.BaseStepY, LengthUnit) + ")" + Suffix());
        SetCaption(Button_TurnItem, ::GetText(TXT_JOIN_TURN) + IntToStr(selected->Rotation) + "\xB0");
        Button_TurnItem->setEnabled(true);
    }
    DrawScaleLegend(canvas);
    canvas.end();
    JoinFieldImage->update();
}

void TJoinMessfeldForm::ShowCornerDistance(QPainter& canvas, const MFJoinItem& previous, const MFJoinItem& selected)
{
    const JoinCornerPair pair = Join.CurrentCornerPair();
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    JoinCornerPoint(previous, pair.PreviousCorner, x1, y1);
    JoinCornerPoint(selected, pair.SelectedCorner, x2, y2);
    canvas.save();
    canvas.setPen(QPen(Qt::blue, 1, Qt::SolidLine));
    canvas.setBrush(Qt::NoBrush);
    canvas.drawLine(x1, y1, x2, y2);
    canvas.drawEllipse(QPoint(x1, y1), 2, 2);
    canvas.drawEllipse(QPoint(x2, y2), 2, 2);

    const std::string tx = "x=" + JoinLength(double(std::abs(x2 - x1) / JoinCellPixels) * Join.BaseStepX, LengthUnit) + " " + Suffix();
    const std::string ty = "y=" + JoinLength(double(std::abs(y2 - y1) / JoinCellPixels) * Join.BaseStepY, LengthUnit) + " " + Suffix();
    const int lineHeight = TextHeight(canvas, tx);
    const int width = std::max(TextWidth(canvas, tx), TextWidth(canvas, ty)) + 4;
    const int height = 2 * lineHeight + 4;
    const int mx = (x1 + x2) / 2;
    const int my = (y1 + y2) / 2;
    // Left of the middle for a vertical line or one running down to the right.
    const bool left = x1 == x2 || (x2 - x1) * (y2 - y1) > 0;
    const QRect box(left ? mx - width : mx, my, width, height);
    canvas.setPen(Qt::black);
    canvas.setBrush(Qt::white);
    canvas.drawRect(box);
    canvas.drawText(box.left() + 2, box.top() + 2 + canvas.fontMetrics().ascent(), DisplayText(tx));
    canvas.drawText(box.left() + 2, box.top() + 2 + lineHeight + canvas.fontMetrics().ascent(), DisplayText(ty));
    canvas.restore();
}

void TJoinMessfeldForm::DrawScaleLegend(QPainter& canvas)
{
    if (!Join.BaseChosen)
        return;
    // At the lower left of the part of the image in view.
    const int x = Image_ScrollBox->horizontalScrollBar()->value() + 10;
    const int y = Image_ScrollBox->verticalScrollBar()->value() + Image_ScrollBox->viewport()->height() - 10;
    canvas.save();
    canvas.setPen(Qt::black);
    canvas.drawLine(x, y, x + LegendBar, y);
    canvas.drawLine(x + LegendBar, y - LegendTick, x + LegendBar, y + LegendTick);
    canvas.drawLine(x, y, x, y - LegendBar);
    canvas.drawLine(x - LegendTick, y - LegendBar, x + LegendTick, y - LegendBar);
    const double unit = JoinLengthUnit(LengthUnit);
    const std::string tx = "x=" + FormatFloat(" 0.###", 100.0 * Join.BaseStepX / unit) + Suffix();
    const std::string ty = "y=" + FormatFloat(" 0.###", 100.0 * Join.BaseStepY / unit) + Suffix();
    canvas.drawText(x + LegendBar + 4, y + canvas.fontMetrics().ascent() / 2, DisplayText(tx));
    canvas.drawText(x + LegendTick + 2, y - LegendBar + canvas.fontMetrics().ascent() / 2, DisplayText(ty));
    canvas.restore();
}
