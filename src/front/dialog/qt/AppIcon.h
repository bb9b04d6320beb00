// Icon IDI_SPLASHUPDATE: one icon with two images, 32x32 in 16 colours and
// 16x16 in 256 colours.
#pragma once

#include <QIcon>
#include <QImage>

namespace splash::dialog::qt {

// The image of this size (32 or 16) as the program carries it; null for any other.
QImage IconImage(int size);

// Both images in one icon.
QIcon ApplicationIcon();

}  // namespace splash::dialog::qt
