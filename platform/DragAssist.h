#pragma once
// Help for the user who drags something over a scrolled view towards a
// place out of sight, as item views give it: while the pointer of a drag is
// near an edge of the view, the view scrolls that way, one step at a time,
// also when the pointer rests there; and when the pointer rests on one
// place, the view is told so once (a tree opens the folder under it).
// The times run on the program's clock (platform/Clock.h).
#include <QObject>
#include <QPoint>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <memory>

class ClockTimer;
class QAbstractScrollArea;

class CDragAssist : public QObject {
public:
    // How near the edge the pointer scrolls the view, in pixels, how often
    // the view then scrolls and how long the pointer must rest on a place.
    static constexpr int kEdgeMargin = 16;
    static constexpr uint32_t kScrollMs = 50;
    static constexpr uint32_t kRestMs = 800;

    // Watches the drags over view's viewport; rested gets the drag's source
    // and the place in the viewport. Install it after the view's own drag
    // handling: it only watches and leaves every event to the view.
    CDragAssist(QAbstractScrollArea* view, std::function<void(QObject* source, QPoint at)> rested);
    ~CDragAssist() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Stop();
    void ScrollStep();
    // The direction the pointer at the edge scrolls: -1, 0 or 1 per axis.
    QPoint EdgeDirection() const;

    QAbstractScrollArea* view_;
    QObject* viewport_;
    std::function<void(QObject*, QPoint)> rested_;
    std::unique_ptr<ClockTimer> scrollTimer_;
    std::unique_ptr<ClockTimer> restTimer_;
    QPointer<QObject> source_;
    QPoint at_;
};
