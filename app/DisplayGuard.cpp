#include "app/DisplayGuard.h"

#include "resources/Version.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <mutex>

namespace app {

namespace {

struct HeldMessage {
    QtMsgType type;
    QByteArray file;
    int line;
    QByteArray function;
    QByteArray category;
    QString text;
};

// One guard at a time; messages may come from any thread.
std::mutex guardLock;
DisplayGuard::EndProcess endProcessOnFatal = nullptr;
QtMessageHandler previousHandler = nullptr;
QList<HeldMessage> heldMessages;

// The display Qt looked for is Wayland's where Qt was asked for Wayland, else X's. A display
// that is named and did not answer has the platform plugin say so before the fatal message;
// any other fatal message (a plugin missing) is passed on in its first line.
QByteArray failureLine(const QString &fatal)
{
    const bool wayland = qgetenv("QT_QPA_PLATFORM").startsWith("wayland");
    const char *variable = wayland ? "WAYLAND_DISPLAY" : "DISPLAY";
    const QByteArray display = qgetenv(variable);
    bool notAnswering = false;
    for (const HeldMessage &message : std::as_const(heldMessages)) {
        notAnswering = notAnswering || message.category.startsWith("qt.qpa.xcb")
                       || message.category.startsWith("qt.qpa.wayland");
    }
    QByteArray line = QByteArray(resources::ProgramName) + ": ";
    if (display.isEmpty())
        line += QByteArray("não há ecrã onde abrir a janela: ") + variable + " não está definido";
    else if (notAnswering)
        line += QByteArray("não há ecrã onde abrir a janela: o ecrã ") + variable + "=" + display
                + " não responde";
    else
        line += "não foi possível abrir a janela: " + fatal.section(u'\n', 0, 0).toLocal8Bit();
    return line + '\n';
}

void holdMessage(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    std::unique_lock lock(guardLock);
    if (type == QtFatalMsg && endProcessOnFatal) {
        std::fputs(failureLine(text).constData(), stderr);
        endProcessOnFatal(1);
    }
    heldMessages.append({type, context.file, context.line, context.function, context.category, text});
}

} // namespace

DisplayGuard::DisplayGuard(EndProcess endProcess)
{
    std::lock_guard lock(guardLock);
    endProcessOnFatal = endProcess;
    previousHandler = qInstallMessageHandler(holdMessage);
}

DisplayGuard::~DisplayGuard()
{
    reached();
}

void DisplayGuard::reached()
{
    QList<HeldMessage> held;
    QtMessageHandler handler = nullptr;
    {
        std::lock_guard lock(guardLock);
        if (!endProcessOnFatal)
            return;
        endProcessOnFatal = nullptr;
        qInstallMessageHandler(previousHandler);
        handler = previousHandler;
        held.swap(heldMessages);
    }
    for (const HeldMessage &message : std::as_const(held)) {
        const QMessageLogContext context(message.file.isEmpty() ? nullptr : message.file.constData(), message.line,
            message.function.isEmpty() ? nullptr : message.function.constData(),
            message.category.isEmpty() ? nullptr : message.category.constData());
        handler(message.type, context, message.text);
    }
}

} // namespace app
