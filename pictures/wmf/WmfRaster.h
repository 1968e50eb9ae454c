// PATBLT and the bitmap records: a ternary raster operation (WmfRasterOp) of the brush,
// a source bitmap and the image's own pixels over a destination rectangle.
#pragma once

#include "pictures/wmf/WmfDeviceContext.h"

namespace pictures {

class WmfRaster
{
public:
    static void patBlt(WmfDeviceContext &dc, const WmfBlit &blit);
    // A bitmap record; one without a bitmap applies its operation to the destination alone.
    static void blit(WmfDeviceContext &dc, const WmfBlit &blit);
};

} // namespace pictures
