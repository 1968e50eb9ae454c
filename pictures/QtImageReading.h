// Decoding through Qt's image reader once a format has been told by sniffing.
#pragma once

#include "base/Error.h"

#include <QByteArrayView>
#include <QImage>

namespace pictures {

// Sets Qt's allocation limit for image reading to MaxReaderMegabytes, above every limit of ours,
// whatever Qt's release chose as its default. Each program calls it at start-up, before any
// picture can be read; the readers here call it too, for any other user of the library.
void setImageReadingLimit();

// Reads bytes as the named format, never guessing it from the content. The caller has already
// checked the picture's size against MaxPicturePixels; Qt's allocation limit is raised so that
// any picture up to that size may be read. On failure leaves *image untouched.
base::Error readWithQt(QByteArrayView bytes, const char *format, QImage *image);

} // namespace pictures
