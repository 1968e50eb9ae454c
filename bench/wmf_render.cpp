// wmf_render FILE
//
// Parses and draws one metafile through the program's loader, then ends: the
// whole-process side of the metafile figure, set beside wmf2gd on the same file.
#include "pictures/wmf/WmfDecoder.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>

#include <cstdio>

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: wmf_render FILE\n");
        return 2;
    }
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::ReadOnly))
        return 1;
    QImage image;
    return pictures::decodeWmf(file.readAll(), &image) ? 1 : 0;
}
