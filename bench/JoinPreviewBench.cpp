// The join dialog's preview with two big fields (1000 x 2380 cells of three
// layers each, 90 MB of values): ticking the second field in the list,
// "drehen" on it, and a drag of it in small steps, each as the user does it.
//
// Counters: max_gap_ms the longest time in which the window handled none
// of the pings it gets every 10 ms while the step ran (the goal: at most
// 250; for the drag the slowest of its steps). The figures of the build
// before a change and of the build after it, alternating in one run:
// bench/side_by_side.py.
#include "bench/WindowPings.h"

#include "data/JoinMessfeldForm.h"
#include "data/Messfeld.h"
#include "data/QelDatei.h"
#include "modules/CControlBoxForm.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>

#include <memory>

namespace {

constexpr int kColumns = 1000;
constexpr int kRows = 2380;
constexpr int kLayers = 3;

CMessfeld* BigField(const char* name, double base)
{
    auto* f = new CMessfeld;
    f->Init(MF_TYPE_2D_LAYERS, kColumns, kRows, kLayers, nullptr, false);
    for (int c = 0; c < kColumns; ++c)
        f->XRuler[c] = c * 100;
    for (int r = 0; r < kRows; ++r)
        f->YRuler[r] = r * 100;
    f->Width = (kColumns - 1) * 100;
    f->Height = (kRows - 1) * 100;
    for (int l = 0; l < kLayers; ++l)
        for (int c = 0; c < kColumns; ++c)
            for (int r = 0; r < kRows; ++r)
                f->Layers[l]->Values[c][r] = (c * 31 + r * 17) % 97 == 0 ? MF_NO_VALUE : base + l + c * 0.01;
    f->SelectLayer(-1);
    f->Name = name;
    return f;
}

// The dialog open on a project of the two fields, both unticked.
class JoinDialog {
public:
    JoinDialog() : project_("")
    {
        CreateControlBox();
        project_.AddField(BigField("A", 1));
        project_.AddField(BigField("B", 5));
        form_ = std::make_unique<TJoinMessfeldForm>(nullptr, &project_, 10);
        form_->resize(900, 700);
        form_->show();
        QApplication::processEvents();
    }
    ~JoinDialog()
    {
        form_.reset();
        delete ControlBox;
        ControlBox = nullptr;
    }
    TJoinMessfeldForm& Form() { return *form_; }
    void Tick(int row) { form_->SourceFields_CheckListBox->item(row)->setCheckState(Qt::Checked); }
    void Mouse(QEvent::Type type, QPoint at)
    {
        QMouseEvent event(type, QPointF(at), form_->JoinFieldImage->mapToGlobal(QPointF(at)),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(form_->JoinFieldImage, &event);
    }

private:
    CQelDatei project_;
    std::unique_ptr<TJoinMessfeldForm> form_;
};

// step timed with the window pinged; returns the longest silence.
template <class Step>
qint64 Pinged(benchmark::State& state, Step step)
{
    WindowPings pings;
    pings.Start();
    state.ResumeTiming();
    step();
    QApplication::processEvents();
    state.PauseTiming();
    pings.Stop();
    return pings.MaxGap();
}

// 0 ticking the second field, 1 "drehen", 2 a drag of the base field (not
// the selected one) in twenty steps.
void BM_JoinPreview(benchmark::State& state)
{
    static const char* const names[] = {"tick_field", "turn", "drag_step"};
    state.SetLabel(names[state.range(0)]);
    for (auto _ : state) {
        state.PauseTiming();
        JoinDialog dialog;
        TJoinMessfeldForm& f = dialog.Form();
        dialog.Tick(0);
        QApplication::processEvents();
        qint64 gap = 0;
        switch (state.range(0)) {
        case 0:
            gap = Pinged(state, [&] { dialog.Tick(1); });
            break;
        case 1:
            dialog.Tick(1);
            QApplication::processEvents();
            gap = Pinged(state, [&] { f.Button_TurnItem->click(); });
            break;
        default: {
            dialog.Tick(1);
            QApplication::processEvents();
            // The user grabs the base, which is not the selected field.
            const MFJoinItem& item = *f.Join.Entries[0].Item;
            QPoint at(item.X + 10, item.Y + 10);
            gap = Pinged(state, [&] { dialog.Mouse(QEvent::MouseButtonPress, at); });
            for (int i = 0; i < 20; ++i) {
                at += QPoint(7, 5);
                gap = std::max(gap, Pinged(state, [&] { dialog.Mouse(QEvent::MouseMove, at); }));
            }
            dialog.Mouse(QEvent::MouseButtonRelease, at);
            break;
        }
        }
        state.counters["max_gap_ms"] = static_cast<double>(gap);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_JoinPreview)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace
