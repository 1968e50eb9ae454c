// Which of the three picture kinds a block of bytes holds, told by its first bytes.
#pragma once

#include <QByteArrayView>

namespace pictures {

enum class PictureFormat { Unknown, Bmp, Ico, Wmf };

PictureFormat sniffPictureFormat(QByteArrayView bytes);

} // namespace pictures
