// Writes the program's embedded pictures and click sound into the directory given as the
// one argument: background.bmp, zylcrew.ico and click.wav. The output is the same on every run.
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
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_resources OUTPUT_DIRECTORY\n");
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
    return written ? 0 : 1;
}
