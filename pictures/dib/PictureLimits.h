// Every ceiling the picture readers keep, each with its reason. A picture's bytes come from any
// file the player picks, so these bound what a hostile file can make the program allocate or do.
#pragma once

#include <QtGlobal>

namespace pictures {

// Pixels of one picture decoded from a file: 8192 x 8192, 256 MB at four bytes a pixel. A bigger
// picture fails as OutOfMemory before any pixel memory is taken.
inline constexpr qint64 MaxPicturePixels = 64LL * 1024 * 1024;

// Bytes of a picture file read into memory: no picture within the pixel ceiling needs more than
// four bytes a pixel plus its headers.
inline constexpr qint64 MaxPictureFileBytes = MaxPicturePixels * 4 + 1024 * 1024;

// Pixels of a photo fitted to the photo box (PhotoFitting.h): 200 megapixels, more than any
// camera takes. A bigger picture fails as OutOfMemory before it is decoded.
inline constexpr qint64 MaxPhotoPixels = 200'000'000;

// Bytes that fitting one photo may take beyond the photo's own bytes: PNG is read row by row
// and JPEG at reduced size, so that memory follows the box, not the photo; a picture whose
// reading would take more (an interlaced PNG or a progressive JPEG, read whole; another kind,
// decoded whole) fails as OutOfMemory from its header, saying why.
inline constexpr qint64 MaxFittingBytes = 256LL * 1024 * 1024;

// Qt's image reader refuses allocations above a limit of its own (in megabytes), whose default
// differs between Qt releases; set once at start-up (setImageReadingLimit) above every check of
// ours, so that it never decides: a picture within MaxPicturePixels at eight bytes a pixel (a
// 16-bit PNG inside an icon), which also covers a whole decode within MaxFittingBytes.
inline constexpr int MaxReaderMegabytes = int(MaxPicturePixels * 8 / (1024 * 1024)) + 1;
static_assert(MaxPicturePixels * 8 >= MaxFittingBytes);

// A side of an icon's bitmap image: the directory can state no more than 256, and the mask and
// colour rows of a bigger image would be read for nothing.
inline constexpr int MaxIconSide = 256;

// A side of a PNG image inside an icon: PNG's own limit, which also keeps width times height
// within 64 bits before it is compared with MaxPicturePixels.
inline constexpr quint32 MaxPngSide = 0x7FFFFFFF;

// Entries of a bitmap's colour table: a pixel's index has at most 8 bits, and a longer table is
// a broken one that would only take memory.
inline constexpr qint64 MaxColourTableEntries = 256;

// Pixels of one bitmap inside a metafile record (a blit or a brush pattern): 16 M, 64 MB decoded.
// Lower than a picture file's ceiling because one metafile holds many such records.
inline constexpr qint64 MaxMetafileBitmapPixels = 16LL * 1024 * 1024;

// Pixels of all bitmaps decoded while one metafile plays; past it the drawing stops.
inline constexpr qint64 MaxMetafileBitmapPixelsInAll = 64LL * 1024 * 1024;

// A metafile's natural size, scaled down (keeping its shape) to fit: the pixels of the canvas it
// is played on, and each of its sides.
inline constexpr qint64 MaxMetafileCanvasPixels = 64LL * 1024 * 1024;
inline constexpr int MaxMetafileCanvasSide = 32768;

// Records parsed from one metafile: hostile files stop in the parser rather than in the player.
inline constexpr qsizetype MaxMetafileRecords = 1'000'000;

// Objects alive at once in a metafile's object table: its indexes are 16-bit.
inline constexpr int MaxMetafileObjects = 65535;

// Points drawn while one metafile plays, over all its polygons and lines.
inline constexpr qint64 MaxMetafilePoints = 4'000'000;

// Device pixels painted while one metafile plays, counted by the bounds of each drawing: at
// least this many, or 32 times the canvas when that is more.
inline constexpr qint64 MinMetafilePaintPixels = 16LL * 1024 * 1024;
inline constexpr int MetafilePaintCanvasFactor = 32;

// Saved device contexts on a metafile's stack.
inline constexpr int MaxMetafileSavedStates = 1024;

// A device coordinate, either way from the origin: keeps hostile coordinates inside the
// rasteriser's fixed-point range.
inline constexpr qreal MaxMetafileDeviceCoordinate = 1 << 20;

// UTF-16 units of one text record drawn.
inline constexpr int MaxMetafileTextUnits = 8192;

// Height of a metafile's font and width of its pen, in device pixels.
inline constexpr int MaxMetafileFontPixels = 4096;
inline constexpr qreal MaxMetafilePenPixels = 4096;

// Rectangles of one region record.
inline constexpr int MaxMetafileRegionRects = 2000;

} // namespace pictures
