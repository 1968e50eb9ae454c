// The program's one window: its handlers for the navigator, "Saida", "Aceito"
// and "Grava", and the reporting of errors. The design is in WindowDesign.
#pragma once

#include "base/Error.h"
#include "app/WindowDesign.h"
#include "app/WindowFit.h"
#include "crew/RecordNavigator.h"
#include "pictures/PictureFile.h"

#include <QByteArray>
#include <QMessageBox>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <optional>

namespace browser {
class PhotoBrowser;
}

namespace app {

class Announcement;
class PictureFitter;
class PictureTransfer;

class ContactosISS : public QWidget
{
    Q_OBJECT

public:
    explicit ContactosISS(QWidget *parent = nullptr);

    // Opens the crew table in directory and makes its first record current;
    // the drive, directory and file lists show that directory.
    // On failure the error has been reported and ended() is true.
    void start(const QString &directory);

    // True once an untrapped error or "Saida" has ended the program.
    bool ended() const { return m_ended; }
    int exitCode() const { return m_exitCode; }

    const WindowDesign &controls() const { return m_controls; }
    crew::RecordNavigator &navigator() { return m_navigator; }
    browser::PhotoBrowser &photoBrowser() { return *m_photoBrowser; }

    // Puts a picture from disk into Picture1; "Grava" then stores its bytes.
    void putPicture(const QByteArray &bytes, const QImage &image);

    // The key that says the shown astronaut, the place in the crew and every attribute, from
    // any control: Ctrl+I, which neither the design nor Orca uses.
    static QKeySequence detailsKey();
    // What the details key says now.
    QString detailsSentence();

    // Makes announcements, and raises announced, even with no assistive technology listening,
    // as a test listens.
    void setAnnouncingAlways(bool always) { m_announcingAlways = always; }

signals:
    // The program is to end with this status; the process entry quits on it.
    void programEnded(int exitCode);
    // A sentence has been announced to assistive technology.
    void announced(const QString &sentence);

public slots:
    void BotaoFecha_Click();
    void announceDetails();
    void cmdAdd_Click();
    void cmdUpdate_Click();
    void Data1_Reposition();

protected:
    // Drops onto the photo and the file list; a paste key in a text box, left to the window's
    // paste unless the clipboard holds text.
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void fillBoundControls();
    void navigate(base::Error (crew::RecordNavigator::*step)());
    void announceMove(const QString &unsaved);
    bool announcing() const;
    // Says sentence to assistive technology wherever the focus is, when some is listening.
    void announce(const QString &sentence);
    // What the shown record would lose by a move now: the name typed and the picture picked.
    QString unsavedChange() const;
    // A picture put into Picture1 by name (the file's, or how it came), told and described.
    void pictureTaken(const QString &name);
    void describePictures();
    void folderOpened(const QByteArray &path, int pictures, const QString &drive);
    void playClickCue();
    void reportUntrapped(const base::Error &error);
    void reportRecoverable(const base::Error &error);
    void File1_LoadFailed(const QString &fullName, const base::Error &error);
    // A dropped or pasted picture, taken as if picked in File1; a refusal told, nothing changed.
    void takePicture(const PictureTransfer &transfer);
    void pastePicture();
    // A message box with the application's title, its text also on standard error.
    void showError(QMessageBox::Icon icon, const QString &text);
    void endProgram(int exitCode);
    void fitFrameToDesign();

    WindowDesign m_controls;
    WindowFit m_fit;
    crew::RecordNavigator m_navigator;
    browser::PhotoBrowser *m_photoBrowser = nullptr;
    PictureFitter *m_fitter = nullptr;
    // The last announcement; those before it stay a while hidden, so that a screen reader
    // behind on its events still finds each one's sentence.
    QPointer<Announcement> m_announcement;
    std::optional<QByteArray> m_pendingFoto; // a picture put into Picture1 since the record became current
    QString m_pendingFotoName; // and how it is called, the file's name where it came from one
    bool m_startTold = false;
    bool m_announcingAlways = false;
    QString m_nameToSave;
    QPixmap m_formPicture;
    bool m_ended = false;
    int m_exitCode = 0;
};

} // namespace app
