// PlaySoundResource and the player's flags. Runs both where a sound server may be present
// and, as sound_cues_without_server, where there is none: every call must complete alike.
#include "TestMain.h"
#include "base/ProcessMemory.h"
#include "sound/SoundCues.h"
#include "sound/WavePlayer.h"

#include <QAudioDevice>
#include <QElapsedTimer>
#include <QFile>
#include <QMediaDevices>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

using sound::SoundCues;
using sound::WavePlayer;

namespace {

// The click lasts 10,063 samples at 44,100 Hz; a call that waited for it would take this long.
constexpr qint64 ClickNanoseconds = 228'000'000;

// Long enough for any handshake with a sound server; a caller still waiting then has
// waited for the audio thread.
constexpr int HoldMs = 20'000;

QByteArray embeddedClick()
{
    QFile resource(QStringLiteral(":/ATM_SOUND/10"));
    return resource.open(QIODevice::ReadOnly) ? resource.readAll() : QByteArray();
}

// Runs `work` on the player's audio thread and returns once it has run there, after
// everything handed to that thread before it.
template<typename Work>
void onAudioThread(Work work)
{
    QObject context;
    context.moveToThread(WavePlayer::instance().audioThread());
    QMetaObject::invokeMethod(&context, work, Qt::BlockingQueuedConnection);
}

} // namespace

class SoundCuesTest : public QObject
{
    Q_OBJECT

private slots:
    void firstCueDoesNotWaitForTheAudioThread();
    void playStoresTheResourceAndReturnsAtOnce();
    void quickSuccessionReturnsAtOnce();
    void waitingEventsRunInsideTheCall();
    void cuesNotYetTakenDoNotPileUp();
    void missingResourceIsAnError_data();
    void missingResourceIsAnError();
    void playerFlags_data();
    void playerFlags();
};

void SoundCuesTest::firstCueDoesNotWaitForTheAudioThread()
{
    // The audio thread is held before it has looked for an output or reached a server;
    // the process's first cue must still be handed over and the call complete.
    QSemaphore held;
    QSemaphore released;
    bool heldToTheEnd = false;
    QObject context;
    context.moveToThread(WavePlayer::instance().audioThread());
    QVERIFY(WavePlayer::instance().audioThread() != QThread::currentThread());
    QMetaObject::invokeMethod(&context, [&] {
        held.release();
        heldToTheEnd = !released.tryAcquire(1, HoldMs);
    });
    held.acquire();

    SoundCues::SoundId = 10;
    const base::Error error = SoundCues::PlaySoundResource(SoundCues::SoundId);
    released.release();
    onAudioThread([] {});
    QVERIFY2(!heldToTheEnd, "the call waited for the audio thread");
    QCOMPARE(error.number, int(base::NoError));
    QCOMPARE(SoundCues::SoundData, embeddedClick());
}

void SoundCuesTest::playStoresTheResourceAndReturnsAtOnce()
{
    const QByteArray click = embeddedClick();
    QCOMPARE(click.size(), 20352);

    SoundCues::SoundId = 10;
    QElapsedTimer timer;
    timer.start();
    const base::Error error = SoundCues::PlaySoundResource(SoundCues::SoundId);
    QVERIFY(timer.nsecsElapsed() < ClickNanoseconds);
    QCOMPARE(error.number, int(base::NoError));
    QCOMPARE(SoundCues::SoundData, click);
    QCOMPARE(SoundCues::SoundId, qint16(10));
}

void SoundCuesTest::quickSuccessionReturnsAtOnce()
{
    // A save: the "Grava" cue, then at once the reposition cue.
    QElapsedTimer timer;
    timer.start();
    QVERIFY(!SoundCues::PlaySoundResource(10));
    QVERIFY(!SoundCues::PlaySoundResource(10));
    QVERIFY(timer.nsecsElapsed() < ClickNanoseconds);
    QCOMPARE(SoundCues::SoundData, embeddedClick());
}

void SoundCuesTest::waitingEventsRunInsideTheCall()
{
    bool ran = false;
    QMetaObject::invokeMethod(this, [&ran] { ran = true; }, Qt::QueuedConnection);
    QVERIFY(!SoundCues::PlaySoundResource(10));
    QVERIFY(ran);
}

void SoundCuesTest::cuesNotYetTakenDoNotPileUp()
{
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZYL_TEST_QUARANTINE 1
#endif
#elif defined(__SANITIZE_ADDRESS__)
#define ZYL_TEST_QUARANTINE 1
#endif
#ifdef ZYL_TEST_QUARANTINE
    QSKIP("AddressSanitizer keeps freed memory in quarantine: resident memory grows either way");
#endif
    // While the audio thread is busy (reaching for a sound server that does not answer, say),
    // each move through the crew hands over a cue that the next one cuts off. Paging through
    // a million records so kept a copy of the click for each move, 4.5 GB in all.
    QSemaphore held;
    QSemaphore released;
    QObject context;
    context.moveToThread(WavePlayer::instance().audioThread());
    QMetaObject::invokeMethod(&context, [&] {
        held.release();
        released.tryAcquire(1, HoldMs);
    });
    held.acquire();
    const qint64 before = base::ProcessMemory::residentKb();
    constexpr int Cues = 5'000; // 100 MB of clicks
    for (int i = 0; i < Cues; ++i) {
        if (const base::Error error = SoundCues::PlaySoundResource(10))
            QFAIL(qPrintable(error.description));
    }
    const qint64 grownKb = base::ProcessMemory::residentKb() - before;
    released.release();
    onAudioThread([] {});
    QVERIFY(before > 0);
    QVERIFY2(grownKb < 16 * 1024, qPrintable(QStringLiteral("%1 cues not yet taken added %2 kB").arg(Cues).arg(grownKb)));
}

void SoundCuesTest::missingResourceIsAnError_data()
{
    QTest::addColumn<qint16>("id");
    QTest::newRow("id 0") << qint16(0);
    QTest::newRow("id 11") << qint16(11);
    QTest::newRow("negative id") << qint16(-10);
}

void SoundCuesTest::missingResourceIsAnError()
{
    QFETCH(qint16, id);
    SoundCues::SoundData = "previous cue";

    const base::Error error = SoundCues::PlaySoundResource(id);
    QCOMPARE(error.number, int(base::ResourceNotFound));
    QVERIFY(error.description.contains(QStringLiteral("ATM_SOUND")));
    QVERIFY(error.description.contains(QString::number(id)));
    QCOMPARE(SoundCues::SoundData, QByteArray("previous cue"));
}

void SoundCuesTest::playerFlags_data()
{
    // What is passed: the click's image, the name of a file holding it, a name of no file,
    // or the click's first 1000 bytes.
    QTest::addColumn<QString>("argument");
    QTest::addColumn<quint32>("flags");
    QTest::addColumn<bool>("playable");

    const quint32 memory = sound::SND_ASYNC | sound::SND_NODEFAULT | sound::SND_MEMORY;
    const quint32 file = sound::SND_ASYNC | sound::SND_NODEFAULT;
    QTest::newRow("image in memory") << "image" << memory << true;
    QTest::newRow("file name") << "file name" << file << true;
    QTest::newRow("file name passed as an image") << "file name" << memory << false;
    QTest::newRow("image passed as a file name") << "image" << file << false;
    QTest::newRow("missing file") << "missing file" << file << false;
    QTest::newRow("malformed image") << "truncated image" << memory << false;
}

void SoundCuesTest::playerFlags()
{
    QFETCH(QString, argument);
    QFETCH(quint32, flags);
    QFETCH(bool, playable);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray click = embeddedClick();
    QByteArray sound = click;
    if (argument == QLatin1String("file name")) {
        QFile file(dir.filePath(QStringLiteral("click.wav")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(click), qint64(click.size()));
        sound = QFile::encodeName(file.fileName());
    } else if (argument == QLatin1String("missing file")) {
        sound = QFile::encodeName(dir.filePath(QStringLiteral("missing.wav")));
    } else if (argument == QLatin1String("truncated image")) {
        sound = click.left(1000);
    }
    // Nothing plays without a sound device, and the player says so only by its result,
    // which rests on what the audio thread found for the cues before.
    onAudioThread([] {});
    const bool haveDevice = !QMediaDevices::defaultAudioOutput().isNull();
    QCOMPARE(WavePlayer::instance().playSound(sound, flags), playable && haveDevice);
}

ZYL_TEST_GUILESS_MAIN(SoundCuesTest)
#include "tst_sound_cues.moc"
