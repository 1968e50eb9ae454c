// The click as it reaches a sound server: the test starts a sound server of its own with a
// null sink (tests/support/sound-server: PulseAudio, or PipeWire's PulseAudio service where
// PipeWire is installed), records the sink's monitor while play_cue plays, and measures the
// recording with sox. Skipped where no such server, PulseAudio's utilities or sox are installed.
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {

constexpr int ProcessTimeoutMs = 20'000;

} // namespace

class SoundCaptureTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cueIsHeardAtItsLength_data();
    void cueIsHeardAtItsLength();
    void exitWhileCuesSoundIsClean_data();
    void exitWhileCuesSoundIsClean();

private:
    bool run(const QString &program, const QStringList &arguments, QString *errors = nullptr);
    QProcess *startProcess(const QString &program, const QStringList &arguments);
    static void interrupt(QProcess &process);
    qint64 sinkLatencyMicroseconds();

    QTemporaryDir m_runtime;
    QProcessEnvironment m_environment;
    QProcess *m_silence = nullptr;
    bool m_serverStarted = false;
};

bool SoundCaptureTest::run(const QString &program, const QStringList &arguments, QString *errors)
{
    QProcess process;
    process.setProcessEnvironment(m_environment);
    process.start(program, arguments);
    const bool finished = process.waitForFinished(ProcessTimeoutMs);
    if (errors)
        *errors = QString::fromLocal8Bit(process.readAllStandardError());
    return finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

QProcess *SoundCaptureTest::startProcess(const QString &program, const QStringList &arguments)
{
    auto *process = new QProcess(this);
    process->setProcessEnvironment(m_environment);
    process->start(program, arguments);
    return process->waitForStarted() ? process : nullptr;
}

void SoundCaptureTest::interrupt(QProcess &process)
{
    // parecord finishes its file's header on SIGINT.
    ::kill(pid_t(process.processId()), SIGINT);
    if (!process.waitForFinished(ProcessTimeoutMs))
        process.kill();
}

qint64 SoundCaptureTest::sinkLatencyMicroseconds()
{
    QProcess pactl;
    pactl.setProcessEnvironment(m_environment);
    pactl.start(QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("sinks")});
    pactl.waitForFinished(ProcessTimeoutMs);
    const QRegularExpressionMatch latency = QRegularExpression(QStringLiteral("Latency: (\\d+) usec"))
                                                .match(QString::fromLocal8Bit(pactl.readAllStandardOutput()));
    return latency.hasMatch() ? latency.captured(1).toLongLong() : -1;
}

void SoundCaptureTest::initTestCase()
{
    for (const char *tool : {"pactl", "parecord", "pacat", "sox"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            QSKIP(qPrintable(QStringLiteral("%1 is not installed").arg(QString::fromLatin1(tool))));
    }
    QProcess kind;
    kind.start(QStringLiteral(SOUND_SERVER), {QStringLiteral("kind")});
    QVERIFY(kind.waitForFinished(ProcessTimeoutMs));
    const QString server = QString::fromLocal8Bit(kind.readAllStandardOutput()).trimmed();
    if (server == QLatin1String("none"))
        QSKIP("no sound server to start: neither PulseAudio nor PipeWire's PulseAudio service is installed");
    QVERIFY(m_runtime.isValid());

    // A server of the test's own, found through its runtime directory only.
    m_environment = QProcessEnvironment::systemEnvironment();
    m_environment.remove(QStringLiteral("PULSE_SERVER"));
    m_environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
    m_environment.insert(QStringLiteral("HOME"), m_runtime.path());
    QString errors;
    m_serverStarted = run(QStringLiteral(SOUND_SERVER), {QStringLiteral("start"), m_runtime.path()}, &errors);
    QVERIFY2(m_serverStarted, qPrintable(errors));
    qInfo("sound server: %s", qPrintable(server));

    // A null sink renders only while something plays into it, and an idle one has rendered
    // up to two seconds ahead. A low-latency stream of silence keeps it running like a sound
    // card, so that the recording keeps real time between cues; it takes effect once the
    // block rendered while idle has run out.
    m_silence = startProcess(QStringLiteral("pacat"),
                             {QStringLiteral("--playback"), QStringLiteral("--latency-msec=20"),
                              QStringLiteral("-d"), QStringLiteral("cap"), QStringLiteral("/dev/zero")});
    QVERIFY(m_silence);
    QTRY_VERIFY_WITH_TIMEOUT(sinkLatencyMicroseconds() >= 0 && sinkLatencyMicroseconds() < 50'000, 10'000);
}

void SoundCaptureTest::cleanupTestCase()
{
    if (m_silence) {
        m_silence->kill();
        m_silence->waitForFinished();
    }
    if (m_serverStarted)
        run(QStringLiteral(SOUND_SERVER), {QStringLiteral("stop"), m_runtime.path()});
}

void SoundCaptureTest::cueIsHeardAtItsLength_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("gapMs");
    QTest::addColumn<int>("warmMs");
    QTest::addColumn<double>("shortestSeconds");
    QTest::addColumn<double>("longestSeconds");

    // The click sounds for 0.20 s of its 0.23 s; the rest of it is exact silence. The first
    // cue of a process comes after 60 ms of silence that opens the player's stream, and a
    // cue cut off still sounds for what the server holds (under 60 ms). Two cues played one
    // after the other would sound for at least 0.43 s; a second cue ignored, 0.20 s.
    QTest::newRow("one cue plays to its end") << 1 << 0 << -1 << 0.17 << 0.25;
    QTest::newRow("three cues handed over at once sound as the last") << 3 << 0 << -1 << 0.17 << 0.25;
    // The first cue of a process also waits for the sound server's handshake, which a loaded
    // machine stretches by as much as the gap between two cues: where the gap counts, a
    // silent cue opens the stream first, so that what is heard starts with the first click.
    // A second cue 100 ms later then sounds up to 60 ms after that: 0.30 to 0.36 s in all.
    QTest::newRow("a second cue 100 ms later cuts the first off") << 2 << 100 << 400 << 0.24 << 0.40;
    QTest::newRow("cues 500 ms apart both play to their end") << 2 << 500 << 400 << 0.66 << 0.80;
}

void SoundCaptureTest::cueIsHeardAtItsLength()
{
    QFETCH(int, count);
    QFETCH(int, gapMs);
    QFETCH(int, warmMs);
    QFETCH(double, shortestSeconds);
    QFETCH(double, longestSeconds);

    const QString recording = m_runtime.filePath(QStringLiteral("recording.wav"));
    QFile::remove(recording);
    QProcess *recorder = startProcess(
        QStringLiteral("parecord"),
        {QStringLiteral("--latency-msec=20"), QStringLiteral("-d"), QStringLiteral("cap.monitor"),
         QStringLiteral("--file-format=wav"), recording});
    QVERIFY(recorder);
    // Recording has begun once silence arrives in the file.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(recording).size() > 44 + 8820, 10'000);

    QString errors;
    QStringList arguments{QString::number(count), QString::number(gapMs), QStringLiteral("500")};
    if (warmMs >= 0)
        arguments << QString::number(warmMs);
    const bool played = run(QStringLiteral(PLAY_CUE), arguments, &errors);
    interrupt(*recorder);
    QVERIFY2(played, qPrintable(errors));

    // Cut the silence off both ends: what is left is the span in which the cues sounded.
    const QString sounding = m_runtime.filePath(QStringLiteral("sounding.wav"));
    QVERIFY(run(QStringLiteral("sox"),
                {recording, sounding, QStringLiteral("silence"), QStringLiteral("1"), QStringLiteral("0"),
                 QStringLiteral("0"), QStringLiteral("reverse"), QStringLiteral("silence"), QStringLiteral("1"),
                 QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("reverse")}));
    QProcess info;
    info.start(QStringLiteral("sox"), {QStringLiteral("--i"), QStringLiteral("-D"), sounding});
    QVERIFY(info.waitForFinished(ProcessTimeoutMs));
    const double seconds = info.readAllStandardOutput().trimmed().toDouble();
    qInfo("sounded for %.3f s", seconds);
    QVERIFY2(seconds >= shortestSeconds && seconds <= longestSeconds,
             qPrintable(QStringLiteral("sounded for %1 s").arg(seconds)));

    // The attack was heard at the click's own level (its peak is 0.81 of full scale).
    QVERIFY(run(QStringLiteral("sox"), {sounding, QStringLiteral("-n"), QStringLiteral("stat")}, &errors));
    const QRegularExpressionMatch peak =
        QRegularExpression(QStringLiteral("Maximum amplitude:\\s*([0-9.]+)")).match(errors);
    QVERIFY2(peak.hasMatch(), qPrintable(errors));
    QVERIFY2(peak.captured(1).toDouble() > 0.5, qPrintable(errors));
    recorder->deleteLater();
}

void SoundCaptureTest::exitWhileCuesSoundIsClean_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("gapMs");
    QTest::addColumn<int>("tailMs");
    QTest::addColumn<int>("runs");
    QTest::newRow("the first cue, its server handshake maybe still under way") << 1 << 0 << 0 << 1;
    QTest::newRow("three cues") << 3 << 0 << 0 << 1;
    // The sound library's own teardown at exit raced its server thread, and lost about one
    // exit in ten once the sink had sat idle: repeated to catch it.
    QTest::newRow("after the sink sat idle, twenty times over") << 2 << 100 << 500 << 20;
}

void SoundCaptureTest::exitWhileCuesSoundIsClean()
{
    // play_cue exits as soon as its last call returns: the audio thread is stopped with the
    // sink open, fed or idle, and nothing may crash, hang, leak or complain on the way out.
    QFETCH(int, count);
    QFETCH(int, gapMs);
    QFETCH(int, tailMs);
    QFETCH(int, runs);
    for (int run = 1; run <= runs; ++run) {
        QString errors;
        const bool played = this->run(QStringLiteral(PLAY_CUE), {QString::number(count), QString::number(gapMs),
                                                                 QString::number(tailMs)}, &errors);
        const QString report = QStringLiteral("run %1: %2").arg(run).arg(errors);
        QVERIFY2(played, qPrintable(report));
        QVERIFY2(errors.isEmpty(), qPrintable(report));
    }
}

QTEST_GUILESS_MAIN(SoundCaptureTest)
#include "tst_sound_capture.moc"
