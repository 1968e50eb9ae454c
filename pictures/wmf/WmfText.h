// Draws TEXTOUT and EXTTEXTOUT: the string decoded by the selected font's character set,
// in the face WmfFontMatcher picks, sized by the font's height and placed by the text alignment.
#pragma once

#include "pictures/wmf/WmfDeviceContext.h"

namespace pictures {

class WmfText
{
public:
    static void draw(WmfDeviceContext &dc, const WmfTextOut &text);
};

} // namespace pictures
