// Picks an installed face for a metafile font's face name and family bits.
#pragma once

#include "pictures/wmf/WmfObjects.h"

#include <QFont>

namespace pictures {

class WmfFontMatcher
{
public:
    // A font of the matched face with the record's weight, slant and decorations;
    // the caller sets the pixel size.
    static QFont match(const WmfFont &font);

private:
    static QString familyFor(const QString &faceName, quint8 pitchAndFamily);
};

} // namespace pictures
