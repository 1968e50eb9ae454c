// One record of the crew table, as the window shows it.
#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

namespace crew {

using Bookmark = qint64; // the record's rowid

// A field exactly as the file holds it: its SQLite type and its bytes (text in UTF-8, blobs as
// they are, numbers in their 8-byte form), so that two reads are equal only if nothing changed.
struct StoredField {
    int type = 0;
    QByteArray bytes;

    bool operator==(const StoredField &) const = default;
};

// The fields' members, which CrewFields.h ties to the table's fields.
struct CrewRecord {
    Bookmark bookmark = 0;
    QString nome;
    QByteArray foto; // exact bytes of a BMP, WMF or ICO file; empty when NULL
    QString profissao;
    QString valor;
    QString statusA;
    QString statusB;
    QString area;
    QString saude;
    QString stress;
    QString fadiga;
    std::vector<StoredField> stored; // every field as read, in the table's order (CrewFields.h)
};

} // namespace crew
