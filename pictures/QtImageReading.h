// Decoding through Qt's image reader once a format has been told by sniffing.
#pragma once

#include "base/Error.h"

#include <QByteArrayView>
#include <QImage>

namespace pictures {

// Raises Qt's allocation limit for image reading, once for the process, to MaxReaderMegabytes:
// Qt's default refuses a phone's photo.
void allowLargestPicture();

// Reads bytes as the named format, never guessing it from the content. The caller has already
// checked the picture's size against MaxPicturePixels; Qt's allocation limit is raised so that
// any picture up to that size may be read. On failure leaves *image untouched.
base::Error readWithQt(QByteArrayView bytes, const char *format, QImage *image);

} // namespace pictures
