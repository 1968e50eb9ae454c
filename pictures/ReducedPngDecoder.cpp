#include "pictures/ReducedPngDecoder.h"

#include "base/ByteReader.h"

#include <QColorSpace>
#include <QPointF>

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <new>
#include <vector>

namespace pictures {

namespace {

// libpng reports errors by a long jump out of the failing call: the functions that call it keep
// no object with a destructor of their own, and what they fill lives in their caller.

struct Input {
    const unsigned char *data = nullptr;
    size_t size = 0;
    size_t at = 0;
};

struct Failure {
    bool memory = false;
};

void readInput(png_structp png, png_bytep out, size_t length)
{
    auto *input = static_cast<Input *>(png_get_io_ptr(png));
    if (input->size - input->at < length)
        png_error(png, "cut short");
    std::memcpy(out, input->data + input->at, length);
    input->at += length;
}

void fail(png_structp png, png_const_charp message)
{
    auto *failure = static_cast<Failure *>(png_get_error_ptr(png));
    if (std::strstr(message, "memory") || std::strstr(message, "Out of"))
        failure->memory = true;
    png_longjmp(png, 1);
}

// Warnings (a bad checksum in an ancillary chunk, an unknown profile) leave the picture readable.
void warn(png_structp, png_const_charp) {}

// The colour facts of the header, read after png_read_info.
struct Colour {
    const unsigned char *profile = nullptr;
    png_uint_32 profileLength = 0;
    bool srgb = false;
    double gamma = 0;
    bool chromaticities = false;
    double white[2] = {}, red[2] = {}, green[2] = {}, blue[2] = {};
};

// Reads the header and asks libpng for 8-bit RGBA rows, whatever the file holds: palettes and
// low depths expanded, grey made colour, 16-bit channels scaled with rounding, transparency
// made alpha.
bool readHeader(png_structp png, png_infop info, png_uint_32 *width, png_uint_32 *height, bool *interlaced,
    size_t *rowBytes, Colour *colour)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_info(png, info);
    *width = png_get_image_width(png, info);
    *height = png_get_image_height(png, info);
    *interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
    const int type = png_get_color_type(png, info);
    png_set_expand(png);
    png_set_gray_to_rgb(png);
    png_set_scale_16(png);
    if (!(type & PNG_COLOR_MASK_ALPHA) && !png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    if (*interlaced)
        png_set_interlace_handling(png);
    png_read_update_info(png, info);
    *rowBytes = png_get_rowbytes(png, info);

    png_charp name = nullptr;
    int compression = 0;
    png_bytep profile = nullptr;
    if (png_get_iCCP(png, info, &name, &compression, &profile, &colour->profileLength) == PNG_INFO_iCCP) {
        colour->profile = profile;
    }
    int intent = 0;
    colour->srgb = png_get_sRGB(png, info, &intent) == PNG_INFO_sRGB;
    if (png_get_gAMA(png, info, &colour->gamma) != PNG_INFO_gAMA)
        colour->gamma = 0;
    colour->chromaticities = png_get_cHRM(png, info, &colour->white[0], &colour->white[1], &colour->red[0],
                                 &colour->red[1], &colour->green[0], &colour->green[1], &colour->blue[0],
                                 &colour->blue[1])
        == PNG_INFO_cHRM;
    return true;
}

// As Qt's own reader tells a PNG's colour space: an embedded profile first, then the sRGB chunk,
// then the gamma with the chromaticities if given.
QColorSpace colourSpaceOf(const Colour &colour)
{
    if (colour.profile) {
        const QColorSpace space = QColorSpace::fromIccProfile(
            QByteArray(reinterpret_cast<const char *>(colour.profile), qsizetype(colour.profileLength)));
        if (space.isValid())
            return space;
    }
    if (colour.srgb)
        return QColorSpace::SRgb;
    if (colour.gamma > 0) {
        const float gamma = float(1.0 / colour.gamma);
        if (colour.chromaticities) {
            const QColorSpace space(QPointF(colour.white[0], colour.white[1]), QPointF(colour.red[0], colour.red[1]),
                QPointF(colour.green[0], colour.green[1]), QPointF(colour.blue[0], colour.blue[1]),
                QColorSpace::TransferFunction::Gamma, gamma);
            if (space.isValid())
                return space;
        }
        return QColorSpace(QColorSpace::Primaries::SRgb, QColorSpace::TransferFunction::Gamma, gamma);
    }
    return {};
}

// Where each source pixel of a line of `from` goes when the line is averaged down to `to`
// pixels: at most two output pixels, with the share of its width in each.
struct Share {
    int to = 0;
    float first = 0;
    float second = 0;
};

std::vector<Share> sharesOf(int from, int to)
{
    std::vector<Share> shares(static_cast<size_t>(from));
    const double step = double(to) / from; // an output pixel's width, in source pixels, inverted
    for (int i = 0; i < from; ++i) {
        const double start = i * step;
        const double end = (i + 1) * step;
        Share &share = shares[size_t(i)];
        share.to = std::min(int(start), to - 1);
        const double boundary = share.to + 1;
        if (end <= boundary || share.to + 1 >= to) {
            share.first = float(step);
        } else {
            share.first = float(boundary - start);
            share.second = float(end - boundary);
        }
    }
    return shares;
}

// The reduced picture, built a source row at a time: four premultiplied channels a pixel.
class Reducer
{
public:
    Reducer(QRect region, QSize size)
        : m_region(region),
          m_size(size),
          m_across(sharesOf(region.width(), size.width())),
          m_down(sharesOf(region.height(), size.height())),
          m_line(size_t(size.width()) * 4),
          m_sum(size_t(size.width()) * size.height() * 4)
    {
    }

    // One row of the picture, 8-bit RGBA; rows outside the region are passed over.
    void add(int y, const unsigned char *rgba)
    {
        if (y < m_region.top() || y > m_region.bottom())
            return;
        std::fill(m_line.begin(), m_line.end(), 0.0f);
        const unsigned char *pixel = rgba + size_t(m_region.left()) * 4;
        for (const Share &share : m_across) {
            const float alpha = pixel[3];
            const float premultiplied[4] = {pixel[0] * alpha / 255.0f, pixel[1] * alpha / 255.0f,
                pixel[2] * alpha / 255.0f, alpha};
            float *first = &m_line[size_t(share.to) * 4];
            for (int c = 0; c < 4; ++c)
                first[c] += premultiplied[c] * share.first;
            if (share.second > 0) {
                for (int c = 0; c < 4; ++c)
                    first[4 + c] += premultiplied[c] * share.second;
            }
            pixel += 4;
        }
        const Share &down = m_down[size_t(y - m_region.top())];
        addLine(down.to, down.first);
        if (down.second > 0)
            addLine(down.to + 1, down.second);
    }

    void fill(QImage *image) const
    {
        for (int y = 0; y < m_size.height(); ++y) {
            uchar *out = image->scanLine(y);
            const float *sum = &m_sum[size_t(y) * m_size.width() * 4];
            for (int i = 0; i < m_size.width() * 4; ++i)
                out[i] = uchar(std::clamp(sum[i] + 0.5f, 0.0f, 255.0f));
        }
    }

private:
    void addLine(int to, float share)
    {
        float *sum = &m_sum[size_t(to) * m_size.width() * 4];
        for (size_t i = 0; i < m_line.size(); ++i)
            sum[i] += m_line[i] * share;
    }

    QRect m_region;
    QSize m_size;
    std::vector<Share> m_across;
    std::vector<Share> m_down;
    std::vector<float> m_line;
    std::vector<float> m_sum;
};

// Row by row; true when every row was read.
bool readRows(png_structp png, png_uint_32 height, unsigned char *row, Reducer *reducer, const std::stop_token *stop)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    for (png_uint_32 y = 0; y < height; ++y) {
        if (stop->stop_requested())
            return false;
        png_read_row(png, row, nullptr);
        reducer->add(int(y), row);
    }
    return true;
}

// All passes of an interlaced file into rows, one pointer a row.
bool readWhole(png_structp png, unsigned char **rows)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_image(png, rows);
    return true;
}

class PngReading
{
public:
    PngReading(Input *input, Failure *failure)
    {
        m_png = png_create_read_struct(PNG_LIBPNG_VER_STRING, failure, fail, warn);
        if (m_png)
            m_info = png_create_info_struct(m_png);
        if (m_info) {
            png_set_read_fn(m_png, input, readInput);
            // The sides are checked against the pixel ceiling by the caller; libpng's own limit
            // of a million would refuse a panorama.
            png_set_user_limits(m_png, 0x7FFFFFFF, 0x7FFFFFFF);
            // Checksums are checked as Qt's reader checks them: a bad one in the pixels fails.
            png_set_crc_action(m_png, PNG_CRC_DEFAULT, PNG_CRC_DEFAULT);
        }
    }
    ~PngReading() { png_destroy_read_struct(&m_png, m_info ? &m_info : nullptr, nullptr); }
    PngReading(const PngReading &) = delete;
    PngReading &operator=(const PngReading &) = delete;

    png_structp png() const { return m_png; }
    png_infop info() const { return m_info; }

private:
    png_structp m_png = nullptr;
    png_infop m_info = nullptr;
};

base::Error outOfMemory(const QString &why)
{
    return base::Error{base::OutOfMemory, QStringLiteral("%1 %2").arg(base::describe(base::OutOfMemory), why)};
}

} // namespace

std::optional<PngHeader> readPngHeader(QByteArrayView bytes)
{
    // The signature, then the header chunk: its length (13), "IHDR", width, height, depth,
    // colour type, compression, filter, interlace.
    if (!bytes.startsWith("\x89PNG\r\n\x1A\n") || bytes.size() < 16 || bytes.sliced(12, 4) != QByteArrayView("IHDR"))
        return std::nullopt;
    const std::optional<quint32> width = base::readBigEndian<quint32>(bytes, 16);
    const std::optional<quint32> height = base::readBigEndian<quint32>(bytes, 20);
    const std::optional<quint8> interlace = base::readBigEndian<quint8>(bytes, 28);
    if (!width || !height || !interlace || *width == 0 || *height == 0 || *width > 0x7FFFFFFF || *height > 0x7FFFFFFF)
        return std::nullopt;
    return PngHeader{QSize(int(*width), int(*height)), *interlace != 0};
}

base::Error decodeReducedPng(QByteArrayView bytes, QRect region, QSize size, qint64 budget, std::stop_token stop,
    QImage *image)
{
    Input input{reinterpret_cast<const unsigned char *>(bytes.data()), size_t(bytes.size()), 0};
    Failure failure;
    const PngReading reading(&input, &failure);
    if (!reading.info())
        return outOfMemory(QStringLiteral("Faltou memória para começar a ler a imagem PNG."));
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    bool interlaced = false;
    size_t rowBytes = 0;
    Colour colour;
    if (!readHeader(reading.png(), reading.info(), &width, &height, &interlaced, &rowBytes, &colour))
        return failure.memory ? outOfMemory(QStringLiteral("Faltou memória para ler a imagem PNG."))
                              : base::makeError(base::InvalidPicture);
    const QRect whole(0, 0, int(width), int(height));
    if (!whole.contains(region) || region.isEmpty() || size.isEmpty() || size.width() > region.width()
        || size.height() > region.height() || rowBytes != size_t(width) * 4)
        return base::makeError(base::InvalidPicture);

    // libpng keeps the row being inflated and the one before it at the file's own depth (up to
    // eight bytes a pixel); ours is one more at four; the result and its sums, twenty bytes a pixel.
    const qint64 rowsCost = qint64(width) * (8 * 2 + 4);
    const qint64 resultCost = qint64(size.width()) * size.height() * 20 + qint64(size.width()) * 16;
    const qint64 wholeCost = interlaced ? qint64(width) * height * 4 : 0;
    const qint64 cost = rowsCost + resultCost + wholeCost;
    if (cost > budget) {
        const qint64 megabytes = (cost + 1024 * 1024 - 1) / (1024 * 1024);
        return outOfMemory(interlaced
                ? QStringLiteral("A imagem PNG entrelaçada de %1 x %2 píxeis só se lê inteira, o que precisa de %3 MB; "
                                 "lêem-se até %4 MB. Guarde-a sem entrelaçamento.")
                      .arg(width)
                      .arg(height)
                      .arg(megabytes)
                      .arg(budget / (1024 * 1024))
                : QStringLiteral("Uma linha da imagem PNG de %1 x %2 píxeis precisa de %3 MB; lêem-se até %4 MB.")
                      .arg(width)
                      .arg(height)
                      .arg(megabytes)
                      .arg(budget / (1024 * 1024)));
    }

    try {
        Reducer reducer(region, size);
        QImage reduced(size, QImage::Format_RGBA8888_Premultiplied);
        if (reduced.isNull())
            throw std::bad_alloc();
        if (interlaced) {
            std::vector<unsigned char> pixels(size_t(width) * height * 4);
            std::vector<unsigned char *> rows(height);
            for (png_uint_32 y = 0; y < height; ++y)
                rows[y] = pixels.data() + size_t(y) * width * 4;
            if (!readWhole(reading.png(), rows.data()))
                return failure.memory ? outOfMemory(QStringLiteral("Faltou memória para ler a imagem PNG."))
                                      : base::makeError(base::InvalidPicture);
            for (png_uint_32 y = 0; y < height; ++y) {
                if (stop.stop_requested())
                    return base::makeError(base::InvalidPicture);
                reducer.add(int(y), rows[y]);
            }
        } else {
            std::vector<unsigned char> row(rowBytes);
            if (!readRows(reading.png(), height, row.data(), &reducer, &stop))
                return failure.memory ? outOfMemory(QStringLiteral("Faltou memória para ler a imagem PNG."))
                                      : base::makeError(base::InvalidPicture);
        }
        reducer.fill(&reduced);
        reduced.setColorSpace(colourSpaceOf(colour));
        *image = std::move(reduced);
    } catch (const std::bad_alloc &) {
        return outOfMemory(QStringLiteral("Faltou memória para ler a imagem PNG de %1 x %2 píxeis.").arg(width).arg(height));
    }
    return {};
}

} // namespace pictures
