/*
 * Runs the companion's console commands. runCommandLine parses the arguments with
 * QCommandLineParser, checks the command against the Commands table (its name and exact count of
 * positional arguments) and each option against the one command it belongs to, then runCommand
 * dispatches to the export, import, restore or picture-fitting routine. Each routine reports on a
 * QTextStream over standard output and turns a base::Error into one standard-error line through
 * failure. checkedOutput then makes a report lost in writing a failure. Exit statuses come from
 * ExitStatus, and a usage error returns UsageError before any command runs.
 */
#include "companion/CommandLine.h"

#include "base/SystemError.h"
#include "companion/CrewColumns.h"
#include "companion/CrewExport.h"
#include "companion/CrewImport.h"
#include "companion/PhotoFitting.h"
#include "companion/PrintableText.h"
#include "crew/CrewRestore.h"
#include "crew/CrewTable.h"
#include "crew/DatabaseBackup.h"
#include "pictures/PhotoBox.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileDevice>
#include <QFileInfo>
#include <QTextStream>

#include <cerrno>
#include <cstdio>
#include <new>

namespace companion {

namespace {

// Given to the parser as the program's name, and the prefix of every error line.
constexpr char ProgramName[] = "zylcrew-tripulacao";

// The %1 and %2 are filled with the photo box's width and height when the help is shown.
const char HelpText[] =
    "Utilização: zylcrew-tripulacao COMANDO [ARGUMENTOS]\n"
    "\n"
    "Trata da tripulação do jogo ZYL, guardada em \"stshv11.avm\" na pasta actual:\n"
    "inicie-o na pasta do jogo, como o editor.\n"
    "\n"
    "Comandos:\n"
    "  exportar PASTA        Escreve PASTA/tripulacao.csv, uma linha por registo, e cada\n"
    "                        foto num ficheiro seu em PASTA/fotos.\n"
    "  importar FICHEIRO.csv [--verificar]\n"
    "                        Grava os nomes e as fotos do ficheiro nos registos que o\n"
    "                        rowid indica, todos ou nenhum, com as regras do botão\n"
    "                        \"Grava\". As outras colunas são comparadas, nunca gravadas.\n"
    "  repor [--aceitar-vazia]\n"
    "                        Repõe a cópia \"stshv11.avm.bak\" como \"stshv11.avm\"; o\n"
    "                        ficheiro actual fica ao lado, com um nome novo.\n"
    "  ajustar IMAGEM SAIDA.bmp [--modo=cobrir|conter]\n"
    "                        Ajusta uma imagem (JPEG, PNG, GIF, BMP, ICO, WMF ou outra que\n"
    "                        o Qt leia) à caixa da foto, %1 x %2 píxeis, num BMP de 24 bits.\n"
    "\n"
    "Opções:\n"
    "  --verificar           Com importar: diz o que mudaria e não grava nada.\n"
    "  --aceitar-vazia       Com repor: repõe a cópia mesmo que não tenha nenhum\n"
    "                        astronauta (sem esta opção, uma cópia vazia é recusada).\n"
    "  --modo=cobrir         Com ajustar: a imagem enche a caixa e o que sobra, igual dos\n"
    "                        dois lados, fica de fora (o modo por omissão).\n"
    "  --modo=conter         Com ajustar: a imagem inteira, centrada sobre preto.\n"
    "  -h, --help            Mostra esta ajuda.\n"
    "  -v, --version         Mostra a versão.\n";

// arguments is the exact count of positional arguments after the command's name; usage is shown
// when the count given differs.
struct Command {
    const char *name;
    int arguments;
    const char *usage;
};

// runCommand tests the same names; a name listed here but not tested there would go to runAdjust.
constexpr Command Commands[] = {
    {"exportar", 1, "exportar PASTA"},
    {"importar", 1, "importar FICHEIRO.csv [--verificar]"},
    {"repor", 0, "repor [--aceitar-vazia]"},
    {"ajustar", 2, "ajustar IMAGEM SAIDA.bmp [--modo=cobrir|conter]"},
};

// One line, whatever the text holds: SQLite's own reports may run over several, and a name
// may hold any character, NUL included.
void sayError(const QString &text)
{
    // simplified() turns newlines and runs of whitespace into single spaces before printable()
    // runs, so the message stays on the one line after the program name. It is written as UTF-8
    // bytes with fwrite, apart from the QTextStream on standard output.
    const QByteArray line = QByteArray(ProgramName) + ": " + printable(text.simplified()).toUtf8() + '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
}

int usageError(const QString &text)
{
    // Each usage error points to --help and gives UsageError.
    sayError(text + QStringLiteral(" (veja zylcrew-tripulacao --help)"));
    return UsageError;
}

// tail ("Nada foi gravado.") is said once: some descriptions say it already.
int failure(const base::Error &error, const QString &tail = QString())
{
    const QString text = consoleText(error);
    // An empty tail counts as told already. The trimmed tail is looked for case-insensitively, so
    // a description that already ends in "Nada foi gravado." does not get it twice.
    const bool told = tail.isEmpty() || text.contains(tail.trimmed(), Qt::CaseInsensitive);
    // The two-argument arg fills %2 and %3 in one pass, so a % in the description is not taken as
    // a placeholder. Example: number 5, description "x", tail " Nada foi gravado." gives "erro 5:
    // x Nada foi gravado."
    sayError(QStringLiteral("erro %1: %2%3").arg(error.number).arg(text, told ? QString() : tail));
    return Failure;
}

QString shownPath(const QString &path)
{
    // Native separators, so the path reads as the platform writes it.
    return printable(QDir::toNativeSeparators(path));
}

int runExport(const QString &gameDirectory, const QString &target, QTextStream &out)
{
    ExportSummary summary;
    if (const base::Error error = exportCrew(gameDirectory, target, &summary))
        return failure(error);
    // The path shown is the target folder joined with the CSV file's name, where exportCrew wrote
    // it.
    out << QStringLiteral("Exportados %1 registos e %2 fotos para '%3'.")
               .arg(summary.records)
               .arg(summary.photos)
               .arg(shownPath(QDir(target).filePath(QString::fromLatin1(CsvFileName))))
        << '\n';
    return Success;
}

int runImport(const QString &gameDirectory, const QString &csvPath, bool verify, QTextStream &out)
{
    // The import writes its per-row report lines to out while it reads.
    CrewImport import(&out);
    const base::Error error = import.run(gameDirectory, csvPath, verify ? CrewImport::Mode::Verify : CrewImport::Mode::Apply);
    // Flushed before failure writes to standard error, so the per-row report comes before the
    // error line when both go to one terminal.
    out.flush();
    if (error)
        return failure(error, QStringLiteral(" Nada foi gravado."));
    const CrewImport::Summary &summary = import.summary();
    if (summary.skipped > 0)
        out << QStringLiteral("%1 linhas estão como foram exportadas, mas os seus registos mudaram depois da exportação: "
                              "ficaram como estão.")
                   .arg(summary.skipped)
            << '\n';
    if (summary.differences > 0)
        out << QStringLiteral("%1 valores de colunas que não se gravam diferem da base de dados (ver acima).")
                   .arg(summary.differences)
            << '\n';
    // In verify mode, changed counts the records that would be changed.
    if (verify)
        out << QStringLiteral("%1 registos lidos; %2 seriam alterados. Nada foi gravado.").arg(summary.rows).arg(summary.changed) << '\n';
    else
        out << QStringLiteral("%1 registos lidos; %2 alterados.").arg(summary.rows).arg(summary.changed) << '\n';
    return Success;
}

int runRestore(const QString &gameDirectory, bool acceptEmpty, QTextStream &out)
{
    QString kept;
    // Without --aceitar-vazia, a backup copy holding no astronaut is refused.
    const auto emptyCopy = acceptEmpty ? crew::CrewRestore::EmptyCopy::Restore : crew::CrewRestore::EmptyCopy::Refuse;
    if (const base::Error error = crew::CrewRestore::restore(gameDirectory, &kept, emptyCopy))
        return failure(error, QStringLiteral(" Nada foi alterado."));
    const QString database = QString::fromLatin1(crew::CrewTable::DatabaseName);
    out << QStringLiteral("A cópia '%1' foi reposta como '%2'.").arg(crew::DatabaseBackup::backupPath(database), database);
    // kept is empty when no current file had to be set aside; only its file name is shown.
    if (!kept.isEmpty())
        out << QStringLiteral(" O ficheiro anterior ficou em '%1'.").arg(QFileInfo(kept).fileName());
    out << '\n';
    return Success;
}

int runAdjust(const QString &input, const QString &output, pictures::PhotoFit fit, QTextStream &out)
{
    if (const base::Error error = adjustPicture(input, output, fit))
        return failure(error);
    out << QStringLiteral("Escrito '%1': %2 x %3 píxeis, BMP de 24 bits.")
               .arg(shownPath(output))
               .arg(pictures::PhotoBoxSize.width())
               .arg(pictures::PhotoBoxSize.height())
        << '\n';
    return Success;
}

// What the command told on standard output must all have been written: a report lost to a
// full disk or a closed pipe is a failure.
int checkedOutput(int status, QTextStream &out)
{
    // Cleared first, so that a value left by earlier calls is not taken as the cause of this
    // write's failure.
    errno = 0;
    out.flush();
    // Both layers are checked: the QTextStream's own status, then the C stream's flush and its
    // error flag.
    if (out.status() == QTextStream::Ok && std::fflush(stdout) == 0 && !std::ferror(stdout))
        return status;
    // Qt keeps the cause of a failed write as its own error, not in errno.
    const auto *device = qobject_cast<const QFileDevice *>(out.device());
    // A QFileDevice ResourceError is told as ENOSPC, a full disk; otherwise errno as the failed
    // write left it, or EIO when it is zero.
    const int number = device && device->error() == QFileDevice::ResourceError ? ENOSPC : errno ? errno : EIO;
    // A command that already failed keeps its status and its one error line; only a success is
    // turned into a failure because its report was lost.
    if (status == Success)
        return failure(base::systemError(number, QStringLiteral("saída padrão")));
    return status;
}

int runCommand(const QString &name, const QStringList &positional, bool verify, bool acceptEmpty, pictures::PhotoFit fit,
               const QString &gameDirectory, QTextStream &out)
{
    if (name == QLatin1StringView("exportar"))
        return runExport(gameDirectory, positional[1], out);
    if (name == QLatin1StringView("importar"))
        return runImport(gameDirectory, positional[1], verify, out);
    if (name == QLatin1StringView("repor"))
        return runRestore(gameDirectory, acceptEmpty, out);
    // Only ajustar gets here: runCommandLine has matched the name against Commands and checked the
    // count. positional[0] is the command's name, so its arguments start at index 1.
    return runAdjust(positional[1], positional[2], fit, out);
}

} // namespace

QString consoleText(const base::Error &error)
{
    QString text = error.description;
    // Only this phrase is replaced; a description without it is returned unchanged.
    return text.replace(QStringLiteral("carregue em \"Grava\" de novo"), QStringLiteral("corra o comando de novo"));
}

int runCommandLine(const QStringList &arguments, const QString &gameDirectory)
{
    QCommandLineParser parser;
    // Each option has English and Portuguese names; descriptions are empty because HelpText is
    // written out in full.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help"), QStringLiteral("ajuda")}, QString());
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version"), QStringLiteral("versao")}, QString());
    const QCommandLineOption verify(QStringLiteral("verificar"), QString());
    // The option takes a value, so both --modo=conter and --modo conter are read.
    const QCommandLineOption mode(QStringLiteral("modo"), QString(), QStringLiteral("modo"));
    const QCommandLineOption acceptEmpty(QStringLiteral("aceitar-vazia"), QString());
    parser.addOptions({help, version, verify, mode, acceptEmpty});
    // The program's name is put first because QCommandLineParser::parse takes the first element as
    // the program and skips it.
    if (!parser.parse(QStringList{QString::fromLatin1(ProgramName)} + arguments)) {
        const QStringList unknown = parser.unknownOptionNames();
        // An unknown option is named; any other parse failure, such as --modo with no value, gets
        // the general message.
        if (!unknown.isEmpty())
            return usageError(QStringLiteral("opção desconhecida '%1'.").arg(unknown.front()));
        return usageError(QStringLiteral("argumentos inválidos."));
    }

    QTextStream out(stdout);
    // Help and version are answered before the command is looked at, so they work with or without
    // one.
    if (parser.isSet(help)) {
        out << QString::fromUtf8(HelpText).arg(pictures::PhotoBoxSize.width()).arg(pictures::PhotoBoxSize.height());
        return Success;
    }
    if (parser.isSet(version)) {
        out << ProgramName << ' ' << ZYL_VERSION_SHOWN << '\n';
        return Success;
    }
    const QStringList positional = parser.positionalArguments();
    if (positional.isEmpty())
        return usageError(QStringLiteral("falta o comando: exportar, importar, repor ou ajustar."));
    const QString name = positional.front();
    const Command *command = nullptr;
    // Command names are distinct, so at most one entry matches.
    for (const Command &candidate : Commands) {
        if (name == QLatin1StringView(candidate.name))
            command = &candidate;
    }
    if (!command)
        return usageError(QStringLiteral("comando desconhecido '%1'.").arg(name));
    // Example: "ajustar a.jpg" gives two positional arguments, one after the name against the two
    // expected, so the usage of ajustar is shown.
    if (positional.size() - 1 != command->arguments)
        return usageError(QStringLiteral("utilização: zylcrew-tripulacao %1.").arg(QLatin1StringView(command->usage)));
    // An option given with any command but its own is refused, not ignored.
    if (parser.isSet(verify) && name != QLatin1StringView("importar"))
        return usageError(QStringLiteral("--verificar só serve com importar."));

    if (parser.isSet(acceptEmpty) && name != QLatin1StringView("repor"))
        return usageError(QStringLiteral("--aceitar-vazia só serve com repor."));
    if (parser.isSet(mode) && name != QLatin1StringView("ajustar"))
        return usageError(QStringLiteral("--modo só serve com ajustar."));
    // Cover when --modo is absent, as the help text says.
    pictures::PhotoFit fit = pictures::PhotoFit::Cover;
    if (parser.isSet(mode)) {
        const QString chosen = parser.value(mode);
        if (chosen == QLatin1StringView("conter"))
            fit = pictures::PhotoFit::Contain;
        else if (chosen != QLatin1StringView("cobrir"))
            return usageError(QStringLiteral("modo desconhecido '%1': cobrir ou conter.").arg(chosen));
    }

    // Only running out of memory is caught, and told as a failure like any other. checkedOutput
    // runs after the command, on the same stream.
    try {
        return checkedOutput(runCommand(name, positional, parser.isSet(verify), parser.isSet(acceptEmpty), fit, gameDirectory, out), out);
    } catch (const std::bad_alloc &) {
        return outOfMemory();
    }
}

int outOfMemory()
{
    // Through failure, so that it reads like any other error line and returns Failure.
    return failure(base::makeError(base::OutOfMemory));
}

} // namespace companion
