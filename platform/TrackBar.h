#pragma once
// A horizontal track bar: a thumb on a range of whole positions, with a
// selection (SelStart .. SelEnd) drawn as a band along the groove, the way
// the analysis page marks the records it shows.
//
// OnChange runs after every change of the position, by the user or by the
// program (also when a new minimum or maximum pulls the position along).
#include <QSlider>

#include <functional>

class CTrackBar : public QSlider {
    Q_OBJECT
public:
    explicit CTrackBar(QWidget* parent = nullptr);

    int Min() const { return minimum(); }
    int Max() const { return maximum(); }
    // A minimum above the maximum raises the maximum; a maximum below the
    // minimum lowers the minimum. The position stays inside.
    void SetMin(int value);
    void SetMax(int value);
    int Position() const { return value(); }
    void SetPosition(int value); // kept inside Min .. Max

    // The selection band; no band while SelEnd <= SelStart. The ends are kept
    // as set (they may lie outside the range; the band is cut at its ends).
    int SelStart() const { return selStart_; }
    int SelEnd() const { return selEnd_; }
    void SetSelStart(int value);
    void SetSelEnd(int value);

    // The thumb's centre in the track bar's own pixels (labels follow it).
    int ThumbPosition() const;
    // The pixel along the groove where a position lies.
    int PixelOfPosition(int position) const;

    std::function<void()> OnChange;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int selStart_ = 0, selEnd_ = 0;
};
