/*
 * Holds what a view offers for copying as one of two things: a widget it only points to, or a text
 * list it owns. Setting either through the setters drops the other, and whenever both are present
 * the widget decides every answer.
 */
#include "reports/ReportSource.h"

#include "platform/Chart.h"
#include "platform/StringGrid.h"

#include <QLabel>

ReportSourceKind CReportSource::Kind() const
{
    // A null control fails this cast too, so an empty source or a bare text list falls through to
    // the tests below.
    if (qobject_cast<QLabel*>(control_))
        return ReportSourceKind::PlotCanvas;
    if (!control_ && !textList_)
        return ReportSourceKind::None;
    if (!control_)
        return ReportSourceKind::TextList;
    if (qobject_cast<CChart*>(control_))
        return ReportSourceKind::Chart;
    if (dynamic_cast<TStringGrid*>(control_))
        return ReportSourceKind::TableGrid;
    // Asking by class name needs no OpenGL widget header here.
    if (control_->inherits("QOpenGLWidget"))
        return ReportSourceKind::GlPanel;
    return ReportSourceKind::Other;
}

void CReportSource::SetControl(QWidget* control)
{
    control_ = control;
    textList_.reset();
}

void CReportSource::SetTextList(std::unique_ptr<TStringList> list)
{
    control_ = nullptr;
    textList_ = std::move(list);
}

std::unique_ptr<TStringList> CReportSource::TakeTextList()
{
    // A list lying beneath a control stays owned here, just as TextList() hides it.
    if (control_)
        return nullptr;
    // The move leaves textList_ null, so Kind() then gives None.
    return std::move(textList_);
}

CChart* CReportSource::Chart() const
{
    return qobject_cast<CChart*>(control_);
}

TStringGrid* CReportSource::Grid() const
{
    return dynamic_cast<TStringGrid*>(control_);
}

QWidget* CReportSource::GlPanel() const
{
    return control_ && control_->inherits("QOpenGLWidget") ? control_ : nullptr;
}

void CReportSource::Clear()
{
    control_ = nullptr;
    textList_.reset();
}
