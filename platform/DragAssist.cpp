/*
 * Turns the drag events of a scroll area's viewport into two timed reactions. An event filter
 * keeps the pointer's place and the drag's source, and both timers work from these. Near an edge
 * the scroll timer runs ScrollStep, which starts it again as long as a bar still moves. The rest
 * timer hands the kept source and place to the callback. Leaving or dropping stops both.
 */
#include "platform/DragAssist.h"

#include "platform/Clock.h"

#include <QAbstractScrollArea>
#include <QDragMoveEvent>
#include <QScrollBar>

CDragAssist::CDragAssist(QAbstractScrollArea* view, std::function<void(QObject*, QPoint)> rested)
    : QObject(view), view_(view), viewport_(view->viewport()), rested_(std::move(rested))
{
    viewport_->installEventFilter(this);
}

CDragAssist::~CDragAssist() = default;

bool CDragAssist::eventFilter(QObject* watched, QEvent* event)
{
    // Compared with the viewport kept at the start: while the view is being
    // destroyed its viewport still gets events, and the view is no scroll
    // area any more.
    if (watched != viewport_)
        return false;
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (event->type() == QEvent::DragEnter || !scrollTimer_) {
            // Each drag on the clock of its time.
            scrollTimer_ = CurrentClock().NewTimer([this] { ScrollStep(); });
            restTimer_ = CurrentClock().NewTimer([this] {
                if (rested_)
                    rested_(source_.data(), at_);
            });
        }
        const QPoint at = drag->position().toPoint();
        // The last drag's place stays in at_, so an enter at that same place must count as a move
        // to start the wait.
        const bool moved = at != at_ || event->type() == QEvent::DragEnter;
        source_ = drag->source();
        at_ = at;
        // Move events that repeat the same place leave the wait running; restarting it for them
        // would put off the callback.
        if (moved)
            restTimer_->Start(kRestMs);
        // A running scroll timer is left alone, so frequent moves cannot keep pushing the next
        // step back.
        if (EdgeDirection().isNull())
            scrollTimer_->Stop();
        else if (!scrollTimer_->Active())
            scrollTimer_->Start(kScrollMs);
        break;
    }
    case QEvent::DragLeave:
    case QEvent::Drop:
        Stop();
        break;
    default:
        break;
    }
    return false;
}

void CDragAssist::Stop()
{
    if (scrollTimer_)
        scrollTimer_->Stop();
    if (restTimer_)
        restTimer_->Stop();
    source_ = nullptr;
}

QPoint CDragAssist::EdgeDirection() const
{
    const QRect area = view_->viewport()->rect();
    if (!area.contains(at_))
        return {};
    // In a viewport 200 wide, right() is 199: x from 0 to 15 gives -1, 184 to 199 gives 1, and 16
    // to 183 gives 0.
    const int x = at_.x() - area.left() < kEdgeMargin ? -1 : area.right() - at_.x() < kEdgeMargin ? 1 : 0;
    const int y = at_.y() - area.top() < kEdgeMargin ? -1 : area.bottom() - at_.y() < kEdgeMargin ? 1 : 0;
    return QPoint(x, y);
}

void CDragAssist::ScrollStep()
{
    const QPoint direction = EdgeDirection();
    if (direction.isNull())
        return;
    bool more = false;
    for (auto [bar, step] : {std::pair{view_->horizontalScrollBar(), direction.x()}, std::pair{view_->verticalScrollBar(), direction.y()}}) {
        if (!step || !bar)
            continue;
        const int before = bar->value();
        bar->setValue(before + step * bar->singleStep());
        // The bar clamps its value to its range, so an unchanged value means its end is reached.
        more = more || bar->value() != before;
    }
    // The place under the resting pointer shows something new.
    if (more) {
        restTimer_->Start(kRestMs);
        scrollTimer_->Start(kScrollMs);
    }
}
