// Builds small crew databases for tests and reads them back through a
// separate connection, so assertions see the file, not the program's state.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

namespace testing_support {

struct FixtureRow {
    QString nome;
    QByteArray foto; // empty: NULL
    QString profissao = QStringLiteral("Piloto");
    QVariant valor = 1000;
};

// Creates dir/stshv11.avm with the crew table (plus an extra column "Notas"
// that the program must never touch) and the given rows.
bool createCrewDatabase(const QString &path, const std::vector<FixtureRow> &rows,
    const QString &schema = QString());

// Runs one statement and returns the first column of every row as text (blobs as hex).
QStringList query(const QString &path, const QString &sql);

// Runs a statement that returns nothing; true on success.
bool exec(const QString &path, const QString &sql);

QByteArray fileBytes(const QString &path);

// A small valid 24-bit BMP of the given size and colour.
QByteArray makeBmp(int width, int height, quint32 rgb);

} // namespace testing_support
