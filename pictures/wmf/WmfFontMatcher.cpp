/*
 * Maps a metafile font record to a QFont. familyFor lowercases and trims the face name, drops a
 * trailing charset suffix, then tries in order: the table of common names, an "arial" prefix, the
 * fixed-pitch bits, the family nibble, and finally the trimmed name itself. match builds the font
 * from that family and copies the record's weight, italic, underline and strike-out; the caller
 * sets the pixel size.
 */
#include "pictures/wmf/WmfFontMatcher.h"

#include <QHash>

namespace pictures {

namespace {

// The generic faces that every recognised name and every family fallback resolves to.
const QString Sans = QStringLiteral("Liberation Sans");
const QString Serif = QStringLiteral("Liberation Serif");
const QString Mono = QStringLiteral("Liberation Mono");
// Symbol text is mapped to Unicode, so any face with Greek and mathematical signs serves.
const QString SymbolFace = QStringLiteral("DejaVu Sans");

// The family sits in the high nibble of the pitch-and-family byte and the pitch in its low two
// bits, as the masks below read them.
enum Family : quint8 { Roman = 0x10, Swiss = 0x20, Modern = 0x30 };
constexpr quint8 FixedPitch = 0x01;

} // namespace

QString WmfFontMatcher::familyFor(const QString &faceName, quint8 pitchAndFamily)
{
    static const QHash<QString, QString> known = {
        {QStringLiteral("arial"), Sans},
        {QStringLiteral("helvetica"), Sans},
        {QStringLiteral("helv"), Sans},
        {QStringLiteral("ms sans serif"), Sans},
        {QStringLiteral("microsoft sans serif"), Sans},
        {QStringLiteral("tahoma"), Sans},
        {QStringLiteral("verdana"), Sans},
        {QStringLiteral("segoe ui"), Sans},
        {QStringLiteral("calibri"), Sans},
        {QStringLiteral("swiss"), Sans},
        {QStringLiteral("times new roman"), Serif},
        {QStringLiteral("times"), Serif},
        {QStringLiteral("tms rmn"), Serif},
        {QStringLiteral("ms serif"), Serif},
        {QStringLiteral("roman"), Serif},
        {QStringLiteral("georgia"), Serif},
        {QStringLiteral("cambria"), Serif},
        {QStringLiteral("book antiqua"), Serif},
        {QStringLiteral("courier new"), Mono},
        {QStringLiteral("courier"), Mono},
        {QStringLiteral("lucida console"), Mono},
        {QStringLiteral("consolas"), Mono},
        {QStringLiteral("modern"), Mono},
        {QStringLiteral("symbol"), SymbolFace},
    };
    // Each listed suffix is tested once, in order, so "Arial CYR" becomes "arial" and matches the
    // table.
    QString key = faceName.trimmed().toLower();
    for (const QString &suffix : {QStringLiteral(" ce"), QStringLiteral(" cyr"), QStringLiteral(" greek"),
                                  QStringLiteral(" tur"), QStringLiteral(" baltic")}) {
        if (key.endsWith(suffix))
            key.chop(suffix.size());
    }
    if (const auto it = known.constFind(key); it != known.cend())
        return it.value();
    // Catches arial variants the table lacks, such as "arial narrow".
    if (key.startsWith(QStringLiteral("arial")))
        return Sans;
    // The pitch bits are checked before the family, so a fixed-pitch font of the Roman family
    // still gets the mono face.
    if ((pitchAndFamily & 0x03) == FixedPitch)
        return Mono;
    switch (pitchAndFamily & 0xF0) {
    case Roman:
        return Serif;
    case Modern:
        return Mono;
    case Swiss:
        return Sans;
    default:
        break;
    }
    // An unknown name may still be installed; the font system substitutes when it is not.
    return key.isEmpty() ? Sans : faceName.trimmed();
}

QFont WmfFontMatcher::match(const WmfFont &font)
{
    QFont result(familyFor(font.faceName, font.pitchAndFamily));
    // Every font gets the sans-serif hint, whatever family was matched.
    result.setStyleHint(QFont::SansSerif);
    // A zero or negative weight is read as normal 400; any other weight is clamped to 1..1000, so
    // 1200 becomes 1000.
    result.setWeight(QFont::Weight(qBound(1, font.weight <= 0 ? 400 : font.weight, 1000)));
    result.setItalic(font.italic);
    result.setUnderline(font.underline);
    result.setStrikeOut(font.strikeOut);
    result.setKerning(false);
    return result;
}

} // namespace pictures
