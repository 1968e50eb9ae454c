// Writes the program's embedded pictures and click sound into the directory given as the
// first argument: background.bmp, zylcrew.ico and click.wav; and, for each size given after
// it, the icon at that size for the desktop's icon theme, zylcrew-<size>.png. The output is
// the same on every run.
#include "ClickWave.h"
#include "IconFile.h"
#include "StationScene.h"

#include "pictures/writers/BmpWriter.h"

#include <QDir>
#include <QFile>

#include <cstdio>

namespace {

bool writeFile(const QDir &dir, const QString &name, const QByteArray &bytes)
{
    QFile file(dir.filePath(name));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "make_resources: cannot write %s\n", qPrintable(file.fileName()));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_resources OUTPUT_DIRECTORY [ICON_SIZE...]\n");
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    if (!dir.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "make_resources: cannot create %s\n", argv[1]);
        return 1;
    }
    using namespace make_resources;
    const bool written =
        writeFile(dir, QStringLiteral("background.bmp"), pictures::writers::bmp24(StationScene::background()))
        && writeFile(dir, QStringLiteral("zylcrew.ico"), IconFile::encode16Colours(StationScene::icon()))
        && writeFile(dir, QStringLiteral("click.wav"), ClickWave::build());
    if (!written)
        return 1;
    for (int i = 2; i < argc; ++i) {
        bool isNumber = false;
        const int size = QByteArray(argv[i]).toInt(&isNumber);
        if (!isNumber || size < 1 || size > 1024) {
            std::fprintf(stderr, "make_resources: no icon size: %s\n", argv[i]);
            return 2;
        }
        const QString name = dir.filePath(QStringLiteral("zylcrew-%1.png").arg(size));
        if (!StationScene::icon(size).save(name, "PNG")) {
            std::fprintf(stderr, "make_resources: cannot write %s\n", qPrintable(name));
            return 1;
        }
    }
    return 0;
}
