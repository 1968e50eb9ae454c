// One record of the crew table, as the window shows it.
#pragma once

#include <QByteArray>
#include <QString>

namespace crew {

using Bookmark = qint64; // the record's rowid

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
};

} // namespace crew
