/*
 * Paints a slider in two passes of the style, groove first, thumb and tick marks last, so that the
 * selection band lies over the groove but under the thumb. QSlider holds range and position; only
 * the band's two ends are kept here, and changing one just requests a repaint. The band's ends
 * become pixels through PixelOfPosition, which cuts them to the range.
 */
#include "platform/TrackBar.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>

#include <algorithm>

CTrackBar::CTrackBar(QWidget* parent) : QSlider(Qt::Horizontal, parent)
{
    setRange(0, 10);
    setTickPosition(QSlider::TicksBelow);
    connect(this, &QSlider::valueChanged, this, [this](int) {
        if (OnChange)
            OnChange();
    });
}

void CTrackBar::SetMin(int value)
{
    // With 0 .. 10, a minimum of 15 gives 15 .. 15 and pulls the position to 15, which runs
    // OnChange.
    setRange(value, std::max(value, maximum()));
}

void CTrackBar::SetMax(int value)
{
    setRange(std::min(value, minimum()), value);
}

void CTrackBar::SetPosition(int value)
{
    setValue(value);
}

void CTrackBar::SetSelStart(int value)
{
    selStart_ = value;
    update();
}

void CTrackBar::SetSelEnd(int value)
{
    selEnd_ = value;
    update();
}

int CTrackBar::PixelOfPosition(int position) const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect groove = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
    const QRect handle = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    // The thumb's centre cannot reach the groove's ends. A groove of 110 pixels and a thumb of 10
    // leave 100: position 5 of 0 .. 10 lies 5 + 50 pixels from the left.
    const int span = std::max(0, groove.width() - handle.width());
    const int clamped = std::clamp(position, minimum(), maximum());
    return groove.left() + handle.width() / 2
           + QStyle::sliderPositionFromValue(minimum(), maximum(), clamped, span, option.upsideDown);
}

int CTrackBar::ThumbPosition() const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    return style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this).center().x();
}

void CTrackBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QStyleOptionSlider option;
    initStyleOption(&option);
    option.subControls = QStyle::SC_SliderGroove;
    style()->drawComplexControl(QStyle::CC_Slider, &option, &painter, this);
    // A selection wholly outside the range must be skipped: cut to one end, it would still show as
    // a one-pixel mark.
    if (selEnd_ > selStart_ && selEnd_ >= minimum() && selStart_ <= maximum()) {
        const QRect groove = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
        const int from = PixelOfPosition(std::max(selStart_, minimum()));
        const int to = PixelOfPosition(std::min(selEnd_, maximum()));
        const int height = std::max(4, groove.height() / 2);
        painter.fillRect(QRect(from, groove.center().y() - height / 2, std::max(1, to - from), height),
                         palette().color(QPalette::Highlight));
    }
    option.subControls = QStyle::SC_SliderHandle | QStyle::SC_SliderTickmarks;
    style()->drawComplexControl(QStyle::CC_Slider, &option, &painter, this);
}
