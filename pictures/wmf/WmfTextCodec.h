// Turns a metafile string's bytes into Unicode by its font's character set.
#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>

namespace pictures {

class WmfTextCodec
{
public:
    enum Charset : quint8 {
        Ansi = 0,
        Default = 1,
        Symbol = 2,
        Mac = 77,
        ShiftJis = 128,
        Hangul = 129,
        Johab = 130,
        Gb2312 = 134,
        ChineseBig5 = 136,
        Greek = 161,
        Turkish = 162,
        Vietnamese = 163,
        Hebrew = 177,
        Arabic = 178,
        Baltic = 186,
        Russian = 204,
        Thai = 222,
        EastEurope = 238,
        Oem = 255,
    };

    struct Text {
        QString text;
        // For each UTF-16 unit of text, the index of the byte its character starts at.
        QList<qsizetype> byteOfUnit;
    };

    // Character sets without a converter on this system fall back to Windows-1252.
    static Text decode(QByteArrayView bytes, quint8 charset);

private:
    static const char *encodingName(quint8 charset);
    static QChar symbolToUnicode(quint8 byte);
};

} // namespace pictures
