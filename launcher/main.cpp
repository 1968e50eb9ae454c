// zylcrew-open: starts the editor in a game folder. The editor reads no command line and
// opens "stshv11.avm" from its current directory, so the launcher changes into the folder
// that it was given (a folder, or a crew database file), or that it used last, or that the
// player picks, and then becomes the editor, which lies beside it.
#include "base/Error.h"
#include "base/QtTranslations.h"
#include "base/SystemError.h"
#include "crew/CrewTable.h"
#include "launcher/GameFolderArgument.h"
#include "launcher/LastFolder.h"
#include "resources/Version.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

#include <cerrno>
#include <cstdio>
#include <memory>

#include <unistd.h>

namespace {

const char Usage[] =
    "Utilização: zylcrew-open [PASTA_DO_JOGO | PASTA_DO_JOGO/stshv11.avm]\n"
    "Abre o editor zylcrew na pasta do jogo ZYL. Sem argumento, usa a última pasta\n"
    "usada ou pergunta qual é.\n";

bool hasDisplay()
{
    return qEnvironmentVariableIsSet("DISPLAY") || qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
}

// The application object, made only when a dialog is to be shown: starting in a known
// folder opens no connection to the display before the editor does.
class Dialogs
{
public:
    Dialogs(int &argc, char **argv) : m_argc(argc), m_argv(argv) {}

    bool available() { return ensure(); }

    void report(const base::Error &error)
    {
        std::fprintf(stderr, "zylcrew-open: erro %d: %s\n", error.number, qPrintable(error.description));
        if (!ensure())
            return;
        QMessageBox box(QMessageBox::Warning, QStringLiteral("zylcrew-open"),
            QStringLiteral("Erro %1:\n\n%2").arg(error.number).arg(error.description), QMessageBox::Ok);
        box.exec();
    }

    // A game folder picked by the player, or an empty array when the player gives up.
    QByteArray pickGameFolder(const QString &start)
    {
        for (;;) {
            const QString folder = QFileDialog::getExistingDirectory(nullptr,
                QStringLiteral("Escolha a pasta do jogo ZYL (a que tem o ficheiro stshv11.avm)"), start);
            if (folder.isEmpty() || launcher::GameFolderArgument::holdsCrew(QFile::encodeName(folder)))
                return QFile::encodeName(folder);
            report(base::makeError(base::DatabaseFileNotFound,
                {QString::fromLatin1(crew::CrewTable::DatabaseName), QDir::toNativeSeparators(folder)}));
        }
    }

    // Closes the display connection before the process becomes the editor.
    void close() { m_application.reset(); }

private:
    bool ensure()
    {
        if (!m_application && hasDisplay()) {
            m_application = std::make_unique<QApplication>(m_argc, m_argv);
            QApplication::setApplicationName(QStringLiteral("zylcrew-open"));
            QApplication::setDesktopFileName(QStringLiteral("zylcrew"));
            base::installQtTranslations();
        }
        return bool(m_application);
    }

    int &m_argc;
    char **m_argv;
    std::unique_ptr<QApplication> m_application;
};

QString editorPath()
{
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget()).dir().filePath(
        QStringLiteral("zylcrew"));
}

} // namespace

int main(int argc, char **argv)
{
    // The argument is the bytes given: a folder's name need not be valid text.
    const QByteArray argument = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    if (argument == "--help" || argument == "-h") {
        std::fputs(Usage, stdout);
        return 0;
    }
    if (argument == "--version") {
        std::printf("zylcrew-open %s (%s)\n", resources::Version, resources::VersionShown);
        return 0;
    }
    if (argc > 2 || argument.startsWith('-')) {
        std::fputs(Usage, stderr);
        return 2;
    }

    Dialogs dialogs(argc, argv);
    const launcher::LastFolder last;
    QByteArray folder;
    if (!argument.isEmpty()) {
        if (const base::Error error = launcher::GameFolderArgument::resolve(argument, &folder)) {
            dialogs.report(error);
            return 1;
        }
    } else {
        folder = last.read();
        if (folder.isEmpty() || !launcher::GameFolderArgument::holdsCrew(folder)) {
            if (!dialogs.available()) {
                std::fputs("zylcrew-open: sem ecrã para perguntar a pasta do jogo; indique-a como argumento.\n", stderr);
                std::fputs(Usage, stderr);
                return 2;
            }
            folder = dialogs.pickGameFolder(folder.isEmpty() ? QDir::homePath() : QFile::decodeName(folder));
            if (folder.isEmpty())
                return 1;
        }
    }
    if (launcher::GameFolderArgument::holdsCrew(folder))
        last.write(folder);

    const QString editor = editorPath();
    if (const base::Error error = launcher::GameFolderArgument::enter(folder)) {
        dialogs.report(error);
        return 1;
    }
    dialogs.close();
    const QByteArray program = QFile::encodeName(editor);
    char *const editorArguments[] = {const_cast<char *>(program.constData()), nullptr};
    ::execv(program.constData(), editorArguments);
    dialogs.report(base::systemError(errno, editor));
    return 1;
}
