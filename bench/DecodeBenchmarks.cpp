/*
 * Times the program's picture decoder against QImageReader on the same bytes: a bitmap read whole,
 * and an icon built from the single-image icons in pictures/. Each metafile in wmf/ goes through
 * the loader alone. The inputs are read once, when the benchmarks are registered, and each
 * benchmark gets its own copy.
 */
#include "bench/DecodeBenchmarks.h"

#include "pictures/PictureDecoder.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QtEndian>

#include <benchmark/benchmark.h>

#include <algorithm>

namespace bench {

namespace {

// The icon file header (reserved, type and count, two bytes each) and one directory entry; byte 0
// of an entry, at offset 6 in a one-image file, holds the image's width.
constexpr int IconHeaderSize = 6;
constexpr int IconEntrySize = 16;

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// One icon holding the single images of several icon files, the largest first,
// so that QImageReader (which reads the first) and the loader (which picks the
// largest) decode the same image.
QByteArray mergeIcons(QList<QByteArray> icons)
{
    // Files too short to hold a header and one entry are dropped before any of their bytes are
    // read.
    icons.removeIf([](const QByteArray &icon) { return icon.size() < IconHeaderSize + IconEntrySize; });
    std::sort(icons.begin(), icons.end(), [](const QByteArray &a, const QByteArray &b) {
        return quint8(a[IconHeaderSize]) > quint8(b[IconHeaderSize]);
    });
    QByteArray header(IconHeaderSize, '\0');
    // Type 1 marks an icon, and the count at offset 4 is the number of merged images; the two
    // reserved bytes stay zero.
    qToLittleEndian<quint16>(1, header.data() + 2);
    qToLittleEndian<quint16>(quint16(icons.size()), header.data() + 4);
    QByteArray entries;
    QByteArray images;
    // The images follow all the entries, so the first one starts after 6 + 16 * n bytes: with
    // three icons, at byte 54.
    quint32 offset = quint32(IconHeaderSize + IconEntrySize * icons.size());
    for (const QByteArray &icon : icons) {
        QByteArray entry = icon.mid(IconHeaderSize, IconEntrySize);
        // A source entry gives its image's size (offset 8) and start (offset 12) within its own
        // file; only the start is rewritten, to where the image now lies. Only the first image of
        // each file is taken.
        const quint32 start = qFromLittleEndian<quint32>(entry.constData() + 12);
        const quint32 size = qFromLittleEndian<quint32>(entry.constData() + 8);
        qToLittleEndian<quint32>(offset + quint32(images.size()), entry.data() + 12);
        entries += entry;
        images += icon.mid(start, size);
    }
    return header + entries + images;
}

// One icon of each size found among the pictures.
QByteArray iconFromPictures(const QDir &pictures)
{
    QList<QByteArray> icons;
    QList<quint8> widths;
    for (const QString &name : pictures.entryList({QStringLiteral("*.ico")}, QDir::Files, QDir::Name)) {
        const QByteArray icon = readFile(pictures.filePath(name));
        // Files are taken in name order, and a width byte already seen skips the file, so the
        // first file of each width is the one kept.
        if (icon.size() < IconHeaderSize + IconEntrySize || widths.contains(quint8(icon[IconHeaderSize])))
            continue;
        widths.append(quint8(icon[IconHeaderSize]));
        icons.append(icon);
    }
    return mergeIcons(icons);
}

void loader(benchmark::State &state, const QByteArray &bytes)
{
    for (auto _ : state) {
        QImage image;
        // A truthy result from decodePicture counts as a refusal and ends the run with an error.
        if (pictures::decodePicture(bytes, &image)) {
            state.SkipWithError("the loader refused the picture");
            break;
        }
        benchmark::DoNotOptimize(image);
    }
}

void imageReader(benchmark::State &state, QByteArray bytes, const char *format)
{
    for (auto _ : state) {
        // The buffer and reader are rebuilt on every iteration so that each read starts at the
        // first byte; building them is part of the timed work.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, format);
        const QImage image = reader.read();
        if (image.isNull()) {
            state.SkipWithError("QImageReader refused the picture");
            break;
        }
        benchmark::DoNotOptimize(image);
    }
}

} // namespace

void registerDecodeBenchmarks(const QDir &data)
{
    const QByteArray bitmap = readFile(data.filePath(QStringLiteral("big.bmp")));
    const QByteArray icon = iconFromPictures(QDir(data.filePath(QStringLiteral("pictures"))));
    benchmark::RegisterBenchmark("decode/loader/bmp640x480", loader, bitmap)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("decode/qimagereader/bmp640x480", imageReader, bitmap, "bmp")
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("decode/loader/ico", loader, icon)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("decode/qimagereader/ico", imageReader, icon, "ico")->Unit(benchmark::kMicrosecond);
    const QDir metafiles(data.filePath(QStringLiteral("wmf")));
    for (const QString &name : metafiles.entryList({QStringLiteral("*.wmf")}, QDir::Files, QDir::Name)) {
        benchmark::RegisterBenchmark(("decode/loader/wmf/" + name).toStdString().c_str(), loader,
                                     readFile(metafiles.filePath(name)))
            ->Unit(benchmark::kMicrosecond);
    }
}

} // namespace bench
