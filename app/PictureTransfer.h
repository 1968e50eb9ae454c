// A picture given to the window by a drop or a paste: what the data offered, copied out of the
// event or the clipboard, and how it becomes a picture picked as in the file list.
#pragma once

#include "base/Error.h"
#include "pictures/PictureFile.h"

#include <QByteArray>
#include <QList>
#include <QUrl>

#include <stop_token>

class QMimeData;

namespace app {

class PictureTransfer
{
public:
    explicit PictureTransfer(const QMimeData *data);

    // Whether data may hold a picture at all: a drag over the photo is taken on this, and what
    // it held, if it is no picture, is told once dropped.
    static bool mayHoldPicture(const QMimeData *data);

    // Whether data holds text, which a paste in a text box still takes as text.
    static bool holdsText(const QMimeData *data);

    // One local file, read and taken as pictures::takePhoto takes it (BMP, ICO and WMF bytes as
    // they are, anything else fitted into a 24-bit BMP), or else the image's bytes, taken the
    // same way. A remote address, a folder, several files or data holding neither is
    // ClipboardFormat saying which; a file that cannot be read or is no picture is its own
    // error, naming it. Reads and decodes, on any thread: the transfer holds copies of what the
    // data offered, not the data.
    base::Error take(qreal devicePixelRatio, pictures::PictureFile *out, std::stop_token stop = {}) const;

private:
    QList<QUrl> m_urls;
    QByteArray m_imageBytes;
};

} // namespace app
