#pragma once
// Pictures of many megabytes (the 2D page's map of a large field) are
// drawn whole right after they are made: the system hands their memory out
// page by page at the first touch, and with small pages that first touch
// costs as much as the drawing. Such a picture gets its memory in large
// pages where the system offers them.
#include <QImage>
#include <QSize>

// An image of size and format, its pixels not yet set; a null image when
// its memory is not to be had.
QImage NewPicture(const QSize& size, QImage::Format format);
