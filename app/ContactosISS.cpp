#include "app/ContactosISS.h"

#include "app/BusyCursor.h"
#include "app/CommandButton.h"
#include "app/NavigatorBar.h"
#include "app/PictureBox.h"
#include "app/StandardError.h"
#include "app/StoredPictures.h"
#include "browser/MountTable.h"
#include "browser/PhotoBrowser.h"
#include "pictures/PictureDecoder.h"
#include "sound/SoundCues.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QMoveEvent>
#include <QResizeEvent>
#include <QWindow>

#include <filesystem>

namespace app {

namespace {

QImage decodeStored(const QByteArray &foto, qreal devicePixelRatio)
{
    QImage image;
    // A photo that does not decode shows nothing; it must not stop the editor.
    if (foto.isEmpty() || pictures::decodePicture(foto, &image, devicePixelRatio))
        return {};
    return image;
}

// The path Qt gives for the current directory has lost any byte that is not UTF-8: the lists
// start from the bytes the system gives for it.
QByteArray directoryBytes(const QString &directory)
{
    std::error_code error;
    const std::filesystem::path current = std::filesystem::current_path(error);
    if (!error && directory == QDir::currentPath())
        return QByteArray(current.c_str());
    return QFile::encodeName(directory);
}

} // namespace

ContactosISS::ContactosISS(QWidget *parent) : QWidget(parent), m_fit(QGuiApplication::platformName())
{
    setWindowTitle(WindowDesign::windowCaption());
    // From the decoded picture: an icon built from the file name would load every image and
    // icon engine plugin installed to find one for ".ico".
    setWindowIcon(QIcon(QPixmap::fromImage(StoredPictures::windowIcon())));
    m_controls.build(this);
    move(WindowDesign::OuterLeft, WindowDesign::OuterTop);
    resize(WindowDesign::OuterWidth, WindowDesign::OuterHeight);

    connect(m_controls.BotaoFecha, &QPushButton::clicked, this, &ContactosISS::BotaoFecha_Click);
    connect(m_controls.cmdAdd, &QPushButton::clicked, this, &ContactosISS::cmdAdd_Click);
    connect(m_controls.cmdUpdate, &QPushButton::clicked, this, &ContactosISS::cmdUpdate_Click);
    connect(m_controls.Data1, &NavigatorBar::firstClicked, this, [this] { navigate(&crew::RecordNavigator::moveFirst); });
    connect(m_controls.Data1, &NavigatorBar::previousClicked, this, [this] { navigate(&crew::RecordNavigator::movePrevious); });
    connect(m_controls.Data1, &NavigatorBar::nextClicked, this, [this] { navigate(&crew::RecordNavigator::moveNext); });
    connect(m_controls.Data1, &NavigatorBar::lastClicked, this, [this] { navigate(&crew::RecordNavigator::moveLast); });
    m_photoBrowser = new browser::PhotoBrowser(m_controls.Drive1, m_controls.Dir1, m_controls.File1, m_controls.Text1, this);
    connect(m_photoBrowser, &browser::PhotoBrowser::pictureLoaded, this,
        [this](const pictures::PictureFile &picture) { putPicture(picture.bytes, picture.image); });
    connect(m_photoBrowser, &browser::PhotoBrowser::pictureLoadFailed, this, &ContactosISS::File1_LoadFailed);
    // A drive or directory that cannot be read must not end the program and lose a pending edit.
    connect(m_photoBrowser, &browser::PhotoBrowser::browseFailed, this, &ContactosISS::reportRecoverable);
    connect(&m_navigator, &crew::RecordNavigator::repositioned, this, [this] {
        fillBoundControls();
        Data1_Reposition();
    });
    m_controls.BotaoFecha->setFocus();
}

void ContactosISS::start(const QString &directory)
{
    if (const base::Error error = m_navigator.open(directory)) {
        reportUntrapped(error);
        return;
    }
    m_photoBrowser->start(directoryBytes(directory), browser::MountTable::read());
}

void ContactosISS::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    fitFrameToDesign();
}

void ContactosISS::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitFrameToDesign();
}

// The design gives the outer place and size; the client area starts at that size. Where the
// outer frame is fitted, the frame takes its share of the size from the client area once it is
// known: as the window is made on some platforms, while a window manager frames the window only
// after it is shown, moving the client area into the frame. A frame may have a title bar and no
// side borders.
void ContactosISS::fitFrameToDesign()
{
    if (!windowHandle())
        return;
    if (const std::optional<QSize> size = m_fit.clientSize(frameGeometry().size() - geometry().size()))
        resize(*size);
}

void ContactosISS::fillBoundControls()
{
    const std::optional<crew::CrewRecord> &record = m_navigator.current();
    const crew::CrewRecord empty;
    const crew::CrewRecord &shown = record ? *record : empty;
    m_controls.Text3->setText(shown.nome);
    const QImage photo = decodeStored(shown.foto, devicePixelRatioF());
    m_controls.Picture1->setPicture(photo);
    m_controls.Image1->setPicture(photo);
    m_controls.Label14->setText(shown.profissao);
    m_controls.Label12->setText(shown.valor);
    m_controls.Label15->setText(shown.statusA);
    m_controls.Label16->setText(shown.statusB);
    m_controls.Label17->setText(shown.area);
    m_controls.Label18->setText(shown.saude);
    m_controls.Label19->setText(shown.stress);
    m_controls.Label20->setText(shown.fadiga);
    m_pendingFoto.reset();
}

void ContactosISS::putPicture(const QByteArray &bytes, const QImage &image)
{
    m_controls.Picture1->setPicture(image);
    m_pendingFoto = bytes;
    // The window's own picture is cleared after every load; it never holds one.
    m_formPicture = QPixmap();
}

void ContactosISS::navigate(base::Error (crew::RecordNavigator::*step)())
{
    if (m_ended)
        return;
    base::Error error;
    {
        // Reading the next record waits while another program is writing the file.
        const BusyCursor busy;
        error = (m_navigator.*step)();
    }
    if (error)
        reportUntrapped(error);
}

void ContactosISS::playClickCue()
{
    sound::SoundCues::SoundId = sound::SoundCues::ClickId;
    if (const base::Error error = sound::SoundCues::PlaySoundResource(sound::SoundCues::SoundId))
        reportUntrapped(error);
}

void ContactosISS::Data1_Reposition()
{
    playClickCue();
}

void ContactosISS::BotaoFecha_Click()
{
    if (m_ended)
        return;
    playClickCue();
    endProgram(0);
}

void ContactosISS::cmdAdd_Click()
{
    if (m_ended)
        return;
    playClickCue();
    if (m_ended)
        return;
    if (const base::Error error = m_navigator.edit()) {
        reportUntrapped(error);
        return;
    }
    m_controls.cmdUpdate->setEnabled(true);
}

void ContactosISS::cmdUpdate_Click()
{
    if (m_ended)
        return;
    playClickCue();
    // Another click that ran while the cue let events through may have saved already.
    if (m_ended || !m_controls.cmdUpdate->isEnabled())
        return;
    m_nameToSave = m_controls.Text3->text();
    if (m_nameToSave.isEmpty()) {
        QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Info."), QStringLiteral("Têm de dar algum nome ao Astronauta"),
            QMessageBox::Ok, this);
        box.exec();
        m_controls.Text3->setFocus();
        return;
    }
    if (const base::Error error = m_navigator.edit()) {
        reportUntrapped(error);
        return;
    }
    const QByteArray *foto = m_pendingFoto ? &*m_pendingFoto : nullptr;
    base::Error error;
    {
        // The first save copies the whole file; any save may wait on another program's lock.
        const BusyCursor busy;
        error = m_navigator.saveAndReposition(m_nameToSave, foto);
    }
    if (error) {
        // Still editing: nothing was written, and the edit stays in the controls so "Grava" can be
        // pressed again. Otherwise the save stands but the saved record could not be shown.
        if (m_navigator.isEditing())
            reportRecoverable(error);
        else
            reportUntrapped(error);
        return;
    }
    m_controls.cmdUpdate->setEnabled(false);
}

void ContactosISS::reportUntrapped(const base::Error &error)
{
    if (m_ended)
        return;
    m_ended = true;
    showError(QMessageBox::Critical,
        QStringLiteral("Erro de execução '%1':\n\n%2").arg(error.number).arg(error.description));
    endProgram(1);
}

void ContactosISS::File1_LoadFailed(const QString &fullName, const base::Error &error)
{
    if (m_ended)
        return;
    // The box says what the design says of every load that fails; the real reason goes to
    // standard error only.
    const QString message = QStringLiteral("Não encontra o Ficheiro *.BMP");
    writeToStandardError(
        QStringLiteral("%1: %2: erro %3: %4").arg(message, fullName).arg(error.number).arg(error.description));
    QMessageBox box(QMessageBox::NoIcon, QCoreApplication::applicationName(), message, QMessageBox::Ok, this);
    box.exec();
}

void ContactosISS::reportRecoverable(const base::Error &error)
{
    if (m_ended)
        return;
    showError(QMessageBox::Warning, QStringLiteral("Erro %1:\n\n%2").arg(error.number).arg(error.description));
}

void ContactosISS::showError(QMessageBox::Icon icon, const QString &text)
{
    writeToStandardError(text);
    QMessageBox box(icon, QCoreApplication::applicationName(), text, QMessageBox::Ok, isVisible() ? this : nullptr);
    box.exec();
}

void ContactosISS::endProgram(int exitCode)
{
    m_ended = true;
    m_exitCode = exitCode;
    hide();
    emit programEnded(exitCode);
}

} // namespace app
