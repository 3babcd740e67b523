/*
 * Paints one picture from shapes at whatever pixel size is asked for. ProgramIcon collects it at
 * five sizes for the windows, while SaveProgramIcon encodes a single one as PNG in memory before
 * the file is touched.
 */
#include "app/ProgramIcon.h"

#include "platform/FileIO.h"

#include <QBuffer>
#include <QByteArray>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

// A water drop over a measuring grid, on the maker's blue.
QPixmap DrawProgramPicture(int size)
{
    QPixmap picture(size, size);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    // The coordinates below lie on a 64 by 64 grid that s scales to pixels: at size 32, s is 0.5
    // and a 2 unit line is one pixel wide.
    const double s = size / 64.0;
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(20, 70, 150));
    painter.drawRoundedRect(QRectF(2 * s, 2 * s, 60 * s, 60 * s), 10 * s, 10 * s);
    painter.setPen(QPen(QColor(120, 170, 230), 2 * s));
    for (int i = 1; i < 4; ++i) {
        painter.drawLine(QPointF(16 * i * s, 8 * s), QPointF(16 * i * s, 56 * s));
        painter.drawLine(QPointF(8 * s, 16 * i * s), QPointF(56 * s, 16 * i * s));
    }
    QPainterPath drop;
    drop.moveTo(32 * s, 10 * s);
    drop.cubicTo(QPointF(44 * s, 26 * s), QPointF(50 * s, 34 * s), QPointF(50 * s, 40 * s));
    // Starts at angle 0, the point (50, 40) where the curve before ended, and sweeps clockwise
    // through the bottom (32, 58) to (14, 40), where the next curve begins.
    drop.arcTo(QRectF(14 * s, 22 * s, 36 * s, 36 * s), 0, -180);
    drop.cubicTo(QPointF(14 * s, 34 * s), QPointF(20 * s, 26 * s), QPointF(32 * s, 10 * s));
    painter.setPen(QPen(Qt::white, 2 * s));
    painter.setBrush(QColor(60, 180, 240));
    painter.drawPath(drop);
    painter.end();
    return picture;
}

} // namespace

QIcon ProgramIcon()
{
    QIcon icon;
    for (int size : {16, 32, 48, 64, 128})
        icon.addPixmap(DrawProgramPicture(size));
    return icon;
}

bool SaveProgramIcon(const std::string& path)
{
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !DrawProgramPicture(128).save(&buffer, "PNG"))
        return false;
    return WriteFileAtomic(path, std::string(png.constData(), static_cast<size_t>(png.size())));
}
