#pragma once
// What a view hands to the shared copy-to menu: the control that shows its
// content, or the text list of the analysis info panel. The views write
// their control into ControlSlot(); the analysis page gives a text list,
// which the source owns until a text element takes it over.
//
// Kind() tests in a fixed order: the 2D plot's image (a label showing the
// plot's picture), nothing at all, a text list, a chart, a table grid, the
// 3D plot's GL panel (any OpenGL widget); any other control is Other.
#include "platform/StringList.h"

#include <memory>

class QWidget;
class CChart;
class TStringGrid;

enum class ReportSourceKind { PlotCanvas, None, TextList, Chart, TableGrid, GlPanel, Other };

class CReportSource {
public:
    ReportSourceKind Kind() const;

    // The control set last (a view's picture, grid, chart or panel), or nullptr.
    QWidget* Control() const { return control_; }
    void SetControl(QWidget* control);
    // Where the views write their control. Writing there leaves a text list
    // in place, but a control always wins over it (see Kind()).
    QWidget** ControlSlot() { return &control_; }

    // The analysis info panel's list; clears the control.
    void SetTextList(std::unique_ptr<TStringList> list);
    TStringList* TextList() const { return control_ ? nullptr : textList_.get(); }
    // Hands the list over (to a text element); the source is then empty.
    std::unique_ptr<TStringList> TakeTextList();

    CChart* Chart() const;
    TStringGrid* Grid() const;
    // The 3D plot's panel (an OpenGL widget; its picture is one read-back
    // of its framebuffer, taken by whoever links the GL views).
    QWidget* GlPanel() const;

    void Clear();
    bool operator==(const QWidget* control) const { return control_ == control && !TextList(); }

private:
    QWidget* control_ = nullptr;
    std::unique_ptr<TStringList> textList_;
};
