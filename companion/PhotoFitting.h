// "ajustar": any picture file made into a photo of the size the crew window shows.
#pragma once

#include "base/Error.h"
#include "pictures/PhotoFitting.h"

#include <QString>

namespace companion {

// Reads a picture file, fits it to the photo box as fit says (pictures/PhotoFitting.h) and
// writes it as a 24-bit BMP file, whole or not at all: the bytes the editor stores for the same
// picture dropped or pasted there.
base::Error adjustPicture(const QString &input, const QString &output, pictures::PhotoFit fit);

} // namespace companion
