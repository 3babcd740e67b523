/*
 * Makes icons for tree nodes, either painted into a pixmap or taken from the application's style;
 * without a QApplication the result is an empty icon.
 */
#include "platform/TreePicture.h"

#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QStyle>

// Pictures need the window system's application object; a tree built
// without one (a command-line tool reading a file) gets none.
static bool CanDrawPictures()
{
    // The cast also gives null for a plain QCoreApplication and for no application object at all.
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

QIcon SquarePicture(const QColor& colour)
{
    if (!CanDrawPictures())
        return QIcon();
    QPixmap picture(16, 16);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setPen(Qt::black);
    painter.setBrush(colour);
    // The one-pixel frame adds to the size: it runs from pixel 2 to 13, leaving two transparent
    // pixels on each side.
    painter.drawRect(2, 2, 11, 11);
    // Painting has to end before the pixmap is copied into the icon.
    painter.end();
    return QIcon(picture);
}

QIcon StandardTreePicture(StandardPicture picture)
{
    if (!CanDrawPictures())
        return QIcon();
    QStyle* style = QApplication::style();
    switch (picture) {
    case StandardPicture::Folder: return style->standardIcon(QStyle::SP_DirIcon);
    case StandardPicture::OpenFolder: return style->standardIcon(QStyle::SP_DirOpenIcon);
    case StandardPicture::File: return style->standardIcon(QStyle::SP_FileIcon);
    case StandardPicture::Computer: return style->standardIcon(QStyle::SP_ComputerIcon);
    case StandardPicture::Drive: return style->standardIcon(QStyle::SP_DriveHDIcon);
    }
    return QIcon();
}
