// The table's popup commands on a field at the table's limit (1000 x 1000
// values), on a grid shown in a window: each command as the user takes it
// from the menu, on the block the user chose.
//
// Counters: max_gap_ms the longest time in which the window handled none of
// the pings it gets every 10 ms (the goal: at most 250; a command whose work
// grows with the field runs as a step that answers between its pieces). The
// figures of the build before a change and of the build after it,
// alternating in one run: bench/side_by_side.py.
#include "bench/TableAtItsLimit.h"
#include "bench/WindowPings.h"

#include "data/Messfeld.h"
#include "platform/Locale.h"
#include "platform/Numbers.h"
#include "platform/StringGrid.h"
#include "views/MessfeldTable.h"

#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QWidget>

#include <memory>
#include <string>

namespace {

constexpr int kSide = 1000; // the side of the field at the table's limit

// The whole grid as the clipboard holds it after "Tabelle kopieren": rows
// of tab-separated numbers.
QString WholeGridText(const CMessfeld& f)
{
    std::string text;
    text.reserve(static_cast<std::size_t>(kSide) * kSide * 8);
    for (int r = 0; r < kSide; ++r) {
        for (int c = 0; c < kSide; ++c) {
            if (c > 0)
                text += '\t';
            text += FormatFloat("0.###", f.Values[c][r]);
        }
        text += "\r\n";
    }
    return QString::fromStdString(text);
}

enum class Command { FillDiagonally, Mirror, MarkUnmeasured, PasteNumber, PasteWholeGrid, SwapWholeTable };

void BM_TableCommandAtTheLimit(benchmark::State& state)
{
    const auto command = static_cast<Command>(state.range(0));
    static const char* const names[] = {"fill_diagonally_one_cell", "mirror_4x8", "mark_unmeasured_32_cells",
                                        "paste_one_number",         "paste_whole_grid", "swap_whole_table"};
    state.SetLabel(names[state.range(0)]);
    const FormatSettings saved = CurrentFormat();
    SetFormatSettings(FormatSettings::English());
    auto field = TableAtItsLimit();
    QWidget page;
    page.resize(800, 600);
    auto* grid = new TStringGrid(&page);
    grid->setGeometry(0, 30, 780, 560);
    page.show();
    CMessfeldTable table(&page, &page, grid, field.get());
    table.SetViewOptions(11, clWindow, nullptr, 0);
    QApplication::processEvents();
    QClipboard* clipboard = QGuiApplication::clipboard();
    const int fc = grid->FixedCols(), fr = grid->FixedRows();
    const QString whole = command == Command::PasteWholeGrid ? WholeGridText(*field) : QString();
    for (auto _ : state) {
        state.PauseTiming();
        TGridRect block{fc + 10, fr + 20, fc + 10, fr + 20};
        QAction* entry = nullptr;
        switch (command) {
        case Command::FillDiagonally:
            entry = table.Item_FillDiagonally;
            break;
        case Command::Mirror:
            block = {fc + 10, fr + 20, fc + 13, fr + 27};
            entry = table.Item_MirrorVertical;
            break;
        case Command::MarkUnmeasured:
            block = {fc + 10, fr + 20, fc + 13, fr + 27};
            entry = table.Item_MarkUnmeasured;
            break;
        case Command::PasteNumber:
            clipboard->setText(QStringLiteral("42.5"));
            entry = table.Item_PasteClipboard;
            break;
        case Command::PasteWholeGrid:
            clipboard->setText(whole);
            block = {fc, fr, grid->ColCount() - 1, grid->RowCount() - 1};
            entry = table.Item_PasteClipboard;
            break;
        case Command::SwapWholeTable:
            block = {fc, fr, grid->ColCount() - 1, grid->RowCount() - 1};
            entry = table.Item_SwapRowsColumns;
            break;
        }
        grid->SetSelection(block);
        table.UpdatePopupMenu();
        if (!entry->isEnabled()) {
            state.SkipWithError("the command is not offered for the block");
            break;
        }
        QApplication::processEvents();
        WindowPings pings;
        pings.Start();
        state.ResumeTiming();
        entry->trigger();
        QApplication::processEvents();
        state.PauseTiming();
        pings.Stop();
        state.counters["max_gap_ms"] = static_cast<double>(pings.MaxGap());
        state.ResumeTiming();
    }
    clipboard->clear();
    SetFormatSettings(saved);
}
BENCHMARK(BM_TableCommandAtTheLimit)
    ->DenseRange(0, static_cast<int>(Command::SwapWholeTable))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

} // namespace
