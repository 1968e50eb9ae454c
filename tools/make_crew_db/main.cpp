// make_crew_db <file> <count> [--photos=KIND[,KIND...]] [--seed=N]
// make_crew_db --pictures <dir> <count> [--seed=N]
//
// Writes a crew database of <count> generated astronauts, or <count> portrait
// files (.bmp, .ico and .wmf) into <dir>. KIND is bmp, ico, wmf, small-ico, big-bmp or none
// (NULL); each record takes one of the kinds listed. The output depends only on
// the arguments.

#include "CrewDatabaseWriter.h"
#include "CrewGenerator.h"
#include "PhotoSource.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStringList>

#include <cstdio>
#include <exception>
#include <stdexcept>

using namespace make_crew_db;

namespace {

// Printed after every invalid_argument message, so each usage error also shows the command syntax.
constexpr const char *kUsage =
    "usage: make_crew_db <file> <count> [--photos=bmp,ico,wmf|none|small-ico|big-bmp] [--seed=N]\n"
    "       make_crew_db --pictures <dir> <count> [--seed=N]\n";

// The parsed command line; count stays -1 until parse reads the second positional argument, and
// kinds keeps all three file kinds unless a --photos option replaces the whole list.
struct Options {
    bool pictures = false;
    QString target;
    long long count = -1;
    QList<PhotoKind> kinds = {PhotoKind::Bmp, PhotoKind::Ico, PhotoKind::Wmf};
    std::uint64_t seed = 1;
};

// Accepts only whole numbers of zero or more; text such as "-3" or "abc" throws invalid_argument,
// which main reports with the usage and exit code 2.
long long number(const QString &text)
{
    bool ok = false;
    const long long value = text.toLongLong(&ok);
    if (!ok || value < 0)
        throw std::invalid_argument("not a count: " + text.toStdString());
    return value;
}

// Options may appear anywhere among the positional arguments; exactly two positionals must remain,
// the target first and the count second.
Options parse(const QStringList &arguments)
{
    Options options;
    QStringList positional;
    for (const QString &argument : arguments) {
        if (argument == QLatin1String("--pictures")) {
            options.pictures = true;
        } else if (argument.startsWith(QLatin1String("--photos="))) {
            // A later --photos replaces an earlier one rather than adding to it; mid(9) skips the
            // "--photos=" prefix.
            options.kinds.clear();
            for (const QString &name : argument.mid(9).split(QLatin1Char(','))) {
                const auto kind = PhotoSource::kindFromName(name);
                if (!kind)
                    throw std::invalid_argument("unknown photo kind: " + name.toStdString());
                options.kinds.append(*kind);
            }
        } else if (argument.startsWith(QLatin1String("--seed="))) {
            // The seed goes through number as well, so only non-negative values that fit a long
            // long are accepted.
            options.seed = static_cast<std::uint64_t>(number(argument.mid(7)));
        } else if (argument.startsWith(QLatin1String("--"))) {
            throw std::invalid_argument("unknown option: " + argument.toStdString());
        } else {
            positional.append(argument);
        }
    }
    if (positional.size() != 2)
        throw std::invalid_argument("expected a target and a count");
    options.target = positional[0];
    options.count = number(positional[1]);
    return options;
}

void writeDatabase(const Options &options)
{
    CrewGenerator crew(options.seed);
    // The crew generator and the photo source get the same seed but are separate objects, each
    // with its own sequence.
    PhotoSource photos(options.kinds, options.seed);
    CrewDatabaseWriter writer(QFile::encodeName(options.target).toStdString());
    for (long long i = 0; i < options.count; ++i) {
        const CrewMember member = crew.next();
        writer.add(member, photos.next());
    }
    // The commit happens only after every record is added; an exception thrown on the way skips
    // it.
    writer.commit();
}

void writePictures(const Options &options)
{
    QDir dir;
    if (!dir.mkpath(options.target))
        throw std::runtime_error("cannot create " + options.target.toStdString());
    // Picture mode ignores --photos and always cycles through these three kinds.
    const QList<PhotoKind> kinds = {PhotoKind::Bmp, PhotoKind::Ico, PhotoKind::Wmf};
    // Seeded one above the given seed, unlike the database mode.
    PhotoSource photos(kinds, options.seed + 1);
    for (int i = 0; i < options.count; ++i) {
        // The kind cycles with i while the portrait index advances once per full cycle: with count
        // 5, files 001 to 005 are bmp, ico, wmf, bmp, ico with portrait indices 0, 0, 0, 1, 1.
        const PhotoKind kind = kinds[i % kinds.size()];
        // The number is padded to three digits, so "7" becomes "007"; from 1000 up it simply grows
        // wider.
        const QString name = QStringLiteral("%1/astronauta_%2.%3")
                                 .arg(options.target)
                                 .arg(i + 1, 3, 10, QLatin1Char('0'))
                                 .arg(PhotoSource::extension(kind));
        // QSaveFile replaces the target only on a successful commit, so a failed write leaves no
        // partial file under the final name.
        QSaveFile file(name);
        const QByteArray bytes = photos.portrait(kind, i / int(kinds.size()));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()
            || !file.commit())
            throw std::runtime_error("cannot write " + name.toStdString());
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QStringList arguments;
    // argv[0] is skipped; every other argument is decoded from the local 8-bit encoding.
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    try {
        const Options options = parse(arguments);
        if (options.pictures)
            writePictures(options);
        else
            writeDatabase(options);
    } catch (const std::invalid_argument &error) {
        std::fprintf(stderr, "make_crew_db: %s\n%s", error.what(), kUsage);
        return 2;
    } catch (const std::exception &error) {
        std::fprintf(stderr, "make_crew_db: %s\n", error.what());
        return 1;
    }
    return 0;
}
