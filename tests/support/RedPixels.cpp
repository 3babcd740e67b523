/*
 * Grabs the widget into an image and tests each pixel against fixed colour bounds.
 */
#include "tests/support/RedPixels.h"

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QWidget>

int RedPixels(QWidget* control)
{
    const QImage image = control->grab().toImage();
    int red = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // (181, 89, 89) adds 1, (180, 0, 0) adds 0.
            red += c.red() > 180 && c.green() < 90 && c.blue() < 90;
        }
    return red;
}
