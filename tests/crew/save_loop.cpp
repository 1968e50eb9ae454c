// Saves crew records in an endless loop until killed. Record k always holds
// either ("Old k", old bytes) or ("New k", new bytes); a file that holds any
// other pair after a kill has been corrupted.
#include "crew/RecordNavigator.h"

#include <QCoreApplication>
#include <QRandomGenerator>

#include <cstdio>

QByteArray photoFor(int record, bool fresh)
{
    return QByteArray(150000 + record * 1000, char((fresh ? 'a' : 'A') + record % 26));
}

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    if (argc < 3)
        return 2;
    const int records = QByteArray(argv[2]).toInt();
    crew::RecordNavigator navigator;
    if (navigator.open(QString::fromLocal8Bit(argv[1])))
        return 3;
    for (long saves = 0;; ++saves) {
        const int steps = int(QRandomGenerator::global()->bounded(records));
        base::Error error = navigator.moveFirst();
        for (int i = 0; i < steps && !error; ++i)
            error = navigator.moveNext();
        if (!error)
            error = navigator.edit();
        if (!error) {
            const int record = int(navigator.current()->bookmark);
            const bool fresh = QRandomGenerator::global()->bounded(2) == 1;
            const QByteArray photo = photoFor(record, fresh);
            error = navigator.saveBoundFields(
                QStringLiteral("%1 %2").arg(fresh ? QStringLiteral("New") : QStringLiteral("Old")).arg(record), &photo);
        }
        if (error) {
            std::fprintf(stderr, "%s\n", qPrintable(error.description));
            return 4;
        }
        if (saves == 0) {
            std::printf("ready\n");
            std::fflush(stdout);
        }
    }
}
