// BMP files: the 14-byte file header, then a device-independent bitmap.
#pragma once

#include <QByteArray>
#include <QImage>

namespace pictures::writers {

// The file header states the file's size and the pixels' offset truthfully for the parts given.
QByteArray bmpFile(const QByteArray &infoHeader, const QByteArray &colours, const QByteArray &pixels);

// The picture as an uncompressed 24-bit bottom-up BMP file at 96 dots per inch.
QByteArray bmp24(const QImage &picture);

} // namespace pictures::writers
