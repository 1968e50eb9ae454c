#include "app/ContactosISS.h"

#include "app/Announcement.h"
#include "app/BusyCursor.h"
#include "app/CaptionFrame.h"
#include "app/CommandButton.h"
#include "app/NavigatorBar.h"
#include "app/PictureBox.h"
#include "app/PictureFitter.h"
#include "app/PictureTransfer.h"
#include "app/SpokenSentences.h"
#include "app/StandardError.h"
#include "app/StoredPictures.h"
#include "app/TextBoxFocus.h"
#include "base/StartupTrace.h"
#include "browser/DirectoryList.h"
#include "browser/DriveList.h"
#include "browser/FileList.h"
#include "browser/MountTable.h"
#include "browser/PhotoBrowser.h"
#include "pictures/PictureDecoder.h"
#include "sound/SoundCues.h"

#include <QAccessible>
#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QDropEvent>
#include <QGuiApplication>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QMoveEvent>
#include <QResizeEvent>
#include <QShortcut>
#include <QTimer>
#include <QWindow>

#include <filesystem>

namespace app {

namespace {

// Long enough for a screen reader to have read an announcement after the next has come.
constexpr int AnnouncementLifeMs = 10000;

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
    // A picture dropped or pasted is fitted off this thread; a pick in the list or a move
    // drops it.
    m_fitter = new PictureFitter(this);
    connect(m_fitter, &PictureFitter::taken, this, [this](const pictures::PictureFile &picture) {
        putPicture(picture.bytes, picture.image);
        pictureTaken(QStringLiteral("imagem colada ou largada"));
    });
    connect(m_fitter, &PictureFitter::failed, this, &ContactosISS::reportRecoverable);
    connect(m_photoBrowser, &browser::PhotoBrowser::pictureLoaded, this, [this](const pictures::PictureFile &picture) {
        m_fitter->cancel();
        putPicture(picture.bytes, picture.image);
        pictureTaken(QFile::decodeName(m_controls.File1->fileName()));
    });
    connect(m_photoBrowser, &browser::PhotoBrowser::folderOpened, this, &ContactosISS::folderOpened);
    connect(m_photoBrowser, &browser::PhotoBrowser::pictureLoadFailed, this, &ContactosISS::File1_LoadFailed);
    // A drive or directory that cannot be read must not end the program and lose a pending edit.
    connect(m_photoBrowser, &browser::PhotoBrowser::browseFailed, this, &ContactosISS::reportRecoverable);
    connect(&m_navigator, &crew::RecordNavigator::repositioned, this, [this] {
        fillBoundControls();
        Data1_Reposition();
    });
    for (QWidget *target : {static_cast<QWidget *>(m_controls.Picture1), m_controls.File1->viewport()}) {
        target->setAcceptDrops(true);
        target->installEventFilter(this);
    }
    m_controls.File1->setAcceptDrops(true);
    for (QLineEdit *textBox : {m_controls.Text3, m_controls.Text1})
        new TextBoxFocus(textBox);
    for (QWidget *control : {static_cast<QWidget *>(m_controls.Text3), static_cast<QWidget *>(m_controls.Text1),
             static_cast<QWidget *>(m_controls.Dir1), static_cast<QWidget *>(m_controls.File1)})
        control->installEventFilter(this);
    connect(new QShortcut(QKeySequence::Paste, this), &QShortcut::activated, this, &ContactosISS::pastePicture);
    connect(new QShortcut(detailsKey(), this), &QShortcut::activated, this, &ContactosISS::announceDetails);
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

bool ContactosISS::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        // Always a copy: a move would have the file manager delete the picture.
        if (!PictureTransfer::mayHoldPicture(drop->mimeData()) || !(drop->possibleActions() & Qt::CopyAction))
            return false;
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        if (event->type() == QEvent::Drop) {
            // Taken once the drop has ended, so that the file manager is not kept waiting on a
            // message box or a large photo.
            QTimer::singleShot(0, this, [this, transfer = PictureTransfer(drop->mimeData())] { takePicture(transfer); });
        }
        return true;
    }
    case QEvent::ShortcutOverride:
        // Left unaccepted, the override lets the window's paste have the key.
        return static_cast<QKeyEvent *>(event)->matches(QKeySequence::Paste)
            && !PictureTransfer::holdsText(QGuiApplication::clipboard()->mimeData());
    case QEvent::FocusIn: {
        // Told once the list's own focus has been, which a screen reader says first.
        auto *list = qobject_cast<QListWidget *>(watched);
        if (list && list->count() == 0) {
            QMetaObject::invokeMethod(this, [this, list = QPointer<QListWidget>(list)] {
                const bool listing = list == m_controls.File1 ? m_controls.File1->isListing() : m_controls.Dir1->isListing();
                if (list && list->hasFocus() && list->count() == 0 && !listing)
                    announce(emptyListSentence(list->accessibleName()));
            }, Qt::QueuedConnection);
        }
        return QWidget::eventFilter(watched, event);
    }
    default:
        return QWidget::eventFilter(watched, event);
    }
}

void ContactosISS::pastePicture()
{
    takePicture(PictureTransfer(QGuiApplication::clipboard()->mimeData()));
}

void ContactosISS::takePicture(const PictureTransfer &transfer)
{
    if (m_ended)
        return;
    m_fitter->start(transfer, devicePixelRatioF());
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

void ContactosISS::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::ActivationChange)
        return;
    // A screen reader presents the frame that holds the controls, its caption and the window's
    // foot as the window first becomes active. Named as the application once the window has
    // first given way to another (a message box, a menu), the frame is mere layout to it, so
    // that coming back it says the window's title and the control with the focus, not all that
    // again.
    if (!isActiveWindow() && m_startTold)
        m_controls.PainelEntrada->setAccessibleName(QCoreApplication::applicationName());
    // After the window's title and the control with the focus, which a screen reader says as
    // the window first becomes active: who is shown.
    if (!isActiveWindow() || m_startTold)
        return;
    m_startTold = true;
    QMetaObject::invokeMethod(this, [this] { announceMove({}); }, Qt::QueuedConnection);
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
    for (const WindowDesign::BoundLabel &bound : m_controls.boundLabels)
        bound.label->setText(crew::textOf(shown, bound.field));
    m_fitter->cancel();
    m_pendingFoto.reset();
    m_pendingFotoName.clear();
    describePictures();
}

void ContactosISS::describePictures()
{
    const std::optional<crew::CrewRecord> &record = m_navigator.current();
    const QString name = record ? record->nome : QString();
    const bool hasPhoto = !m_controls.Image1->picture().isNull();
    m_controls.Picture1->setAccessibleDescription(
        pictureFromDiskDescription(m_pendingFoto ? m_pendingFotoName : QString(), hasPhoto));
    m_controls.Image1->setAccessibleDescription(storedPhotoDescription(name, hasPhoto));
}

void ContactosISS::pictureTaken(const QString &name)
{
    m_pendingFotoName = name;
    describePictures();
    announce(pickedSentence(name));
}

void ContactosISS::folderOpened(const QByteArray &path, int pictures, const QString &drive)
{
    QString folder = QFileInfo(QFile::decodeName(path)).fileName();
    if (folder.isEmpty())
        folder = QFile::decodeName(path);
    announce(folderSentence(drive, folder, pictures));
}

QString ContactosISS::unsavedChange() const
{
    const std::optional<crew::CrewRecord> &record = m_navigator.current();
    if (!record)
        return {};
    const QString typed = m_controls.Text3->text();
    return unsavedSentence(record->nome, typed, typed != record->nome, m_pendingFoto ? m_pendingFotoName : QString());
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
    // The move drops what was typed or picked for the record it leaves; the player hears what.
    const QString unsaved = announcing() ? unsavedChange() : QString();
    base::Error error;
    {
        // Reading the next record waits while another program is writing the file.
        const BusyCursor busy;
        error = (m_navigator.*step)();
    }
    if (error) {
        reportUntrapped(error);
        return;
    }
    announceMove(unsaved);
}

// Only to assistive technology, and only when some is listening: counting the crew reads the table.
void ContactosISS::announceMove(const QString &unsaved)
{
    if (!announcing() || !m_navigator.current())
        return;
    qint64 place = 0;
    qint64 count = 0;
    // Without its place (the file busy or gone), the name alone is said.
    if (m_navigator.position(&place, &count))
        place = 0;
    QString sentence = moveSentence(m_navigator.current()->nome, place, count);
    if (!unsaved.isEmpty())
        sentence += QStringLiteral(". ") + unsaved;
    announce(sentence);
}

QKeySequence ContactosISS::detailsKey()
{
    return QKeySequence(Qt::CTRL | Qt::Key_I);
}

QString ContactosISS::detailsSentence()
{
    if (!m_navigator.current())
        return {};
    qint64 place = 0;
    qint64 count = 0;
    if (m_navigator.position(&place, &count))
        place = 0;
    QString sentence = app::detailsSentence(*m_navigator.current(), place, count);
    if (const QString unsaved = unsavedChange(); !unsaved.isEmpty())
        sentence += u' ' + unsaved;
    return sentence;
}

void ContactosISS::announceDetails()
{
    if (m_ended || !announcing())
        return;
    announce(detailsSentence());
}

bool ContactosISS::announcing() const
{
    return m_announcingAlways || QAccessible::isActive();
}

void ContactosISS::announce(const QString &sentence)
{
    if (!announcing() || sentence.isEmpty())
        return;
    // The one before is hidden, not deleted: a screen reader that has yet to read it, when
    // moves come faster than it reads, would find it gone and say a notification with no words.
    if (m_announcement) {
        m_announcement->hide();
        QTimer::singleShot(AnnouncementLifeMs, m_announcement.data(), &QObject::deleteLater);
    }
    m_announcement = new Announcement(sentence, this);
    emit announced(sentence);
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
    // Where a sighted player goes next, and where a blind one hears what "Aceito" did.
    m_controls.Text3->setFocus(Qt::OtherFocusReason);
    const std::optional<crew::CrewRecord> &record = m_navigator.current();
    announce(editingSentence(record ? record->nome : QString()));
}

void ContactosISS::cmdUpdate_Click()
{
    if (m_ended)
        return;
    playClickCue();
    // Another click that ran while the cue let events through may have saved already.
    if (m_ended || !m_controls.cmdUpdate->isEnabled())
        return;
    // A picture still being fitted is what the player means to save; one that fails is told,
    // and nothing is saved.
    if (m_fitter->busy()) {
        const BusyCursor busy;
        if (!m_fitter->finish())
            return;
    }
    m_nameToSave = m_controls.Text3->text();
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
    if (error.number == base::ZeroLengthName) {
        // The crew layer's rule, told in the design's own box.
        QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Info."), QStringLiteral("Têm de dar algum nome ao Astronauta"),
            QMessageBox::Ok, this);
        box.exec();
        m_controls.Text3->setFocus();
        announce(emptyNameSentence());
        return;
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
    announce(savedSentence(m_nameToSave));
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
    m_fitter->cancel();
    // The box says what the design says of every load that fails; the real reason goes to
    // standard error only.
    const QString message = QStringLiteral("Não encontra o Ficheiro *.BMP");
    writeToStandardError(
        QStringLiteral("%1: %2: erro %3: %4").arg(message, fullName).arg(error.number).arg(error.description));
    QMessageBox box(QMessageBox::NoIcon, QCoreApplication::applicationName(), message, QMessageBox::Ok, this);
    // Heard with the file's name and why; seen as designed.
    if (auto *text = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_label")))
        text->setAccessibleName(loadFailedSentence(message, QFileInfo(fullName).fileName(), error.description));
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
    base::StartupTrace::mark("end asked");
    m_ended = true;
    m_exitCode = exitCode;
    hide();
    emit programEnded(exitCode);
}

} // namespace app
