// The click as it reaches a sound server: the test starts a sound server of its own with a
// null sink (tests/support/sound-server: PulseAudio, or PipeWire's PulseAudio service where
// PipeWire is installed; ZYL_SOUND_SERVER picks one, and CTest runs the test once on each),
// records the sink's monitor while play_cue plays, and measures the recording with sox and,
// click by click against paplay of the same wave, with cue_onsets. Skipped where that server,
// PulseAudio's utilities or sox are not installed.
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <csignal>

namespace {

constexpr int ProcessTimeoutMs = 20'000;
// How like the click a click heard must be (cue_onsets' match). PulseAudio's monitor renders
// a stream that joins a playing sink a little differently from one run to the next: paplay's
// own clicks match 0.91 to 1.00 there.
constexpr double LeastMatch = 0.85;

} // namespace

class SoundCaptureTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cueIsHeardAtItsLength_data();
    void cueIsHeardAtItsLength();
    void everyCueIsHeardWholeFromItsFirstSample_data();
    void everyCueIsHeardWholeFromItsFirstSample();
    void exitWhileCuesSoundIsClean_data();
    void exitWhileCuesSoundIsClean();

private:
    bool run(const QString &program, const QStringList &arguments, QString *errors = nullptr);
    QProcess *startProcess(const QString &program, const QStringList &arguments);
    static void interrupt(QProcess &process);
    qint64 sinkLatencyMicroseconds();
    QProcess *startRecording(const QString &recording, const QStringList &format = {});
    // cue_onsets' line for each click heard in a recording: at, start lost, end lost, heard, match.
    QList<QStringList> measureClicks(const QString &recording);

    QTemporaryDir m_runtime;
    QString m_click;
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

QProcess *SoundCaptureTest::startRecording(const QString &recording, const QStringList &format)
{
    QFile::remove(recording);
    QProcess *recorder = startProcess(QStringLiteral("parecord"),
                                      QStringList{QStringLiteral("--latency-msec=20"), QStringLiteral("-d"),
                                                  QStringLiteral("cap.monitor"), QStringLiteral("--file-format=wav")}
                                          + format + QStringList{recording});
    // Recording has begun once silence arrives in the file.
    if (recorder && !QTest::qWaitFor([&] { return QFileInfo(recording).size() > 44 + 8820; }, 10'000)) {
        // What the server had linked, and what it said.
        QProcess pactl;
        pactl.setProcessEnvironment(m_environment);
        pactl.start(QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("source-outputs")});
        pactl.waitForFinished(ProcessTimeoutMs);
        qWarning("parecord records nothing; source outputs:\n%s", pactl.readAllStandardOutput().constData());
        for (const QFileInfo &log : QDir(m_runtime.path()).entryInfoList({QStringLiteral("*.log")})) {
            QFile file(log.filePath());
            if (file.open(QIODevice::ReadOnly))
                qWarning("%s:\n%s", qPrintable(log.fileName()), file.readAll().right(2000).constData());
        }
        return nullptr;
    }
    return recorder;
}

QList<QStringList> SoundCaptureTest::measureClicks(const QString &recording)
{
    QProcess measure;
    measure.start(QStringLiteral(CUE_ONSETS), {recording});
    QList<QStringList> clicks;
    if (!measure.waitForFinished(ProcessTimeoutMs) || measure.exitCode() != 0) {
        qWarning("cue_onsets: %s", measure.readAllStandardError().constData());
        return clicks;
    }
    const QStringList lines = QString::fromLatin1(measure.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &line : lines) {
        const QStringList fields = line.split(QLatin1Char(' '));
        if (fields.size() == 5)
            clicks.append(fields);
    }
    return clicks;
}

void SoundCaptureTest::initTestCase()
{
    for (const char *tool : {"pactl", "parecord", "pacat", "paplay", "sox"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            QSKIP(qPrintable(QStringLiteral("%1 is not installed").arg(QString::fromLatin1(tool))));
    }
    QProcess kind;
    kind.start(QStringLiteral(SOUND_SERVER), {QStringLiteral("kind")});
    QVERIFY(kind.waitForFinished(ProcessTimeoutMs));
    const QString server = QString::fromLocal8Bit(kind.readAllStandardOutput()).trimmed();
    if (server == QLatin1String("none"))
        QSKIP(qPrintable(QStringLiteral("no sound server to start: %1 is not installed").arg(qEnvironmentVariable("ZYL_SOUND_SERVER", QStringLiteral("neither PulseAudio nor PipeWire with its PulseAudio service")))));
    QVERIFY(m_runtime.isValid());
    m_click = m_runtime.filePath(QStringLiteral("click.wav"));
    QVERIFY(run(QStringLiteral(CUE_ONSETS), {QStringLiteral("click"), m_click}));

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
    // Whether the first click heard is one cue from its attack. Three cues handed over at once
    // reach the audio thread at once only while the caller is not held up between them; held
    // up for a few ms once the stream is open (a loaded machine), the first is heard for those
    // few ms before the last cuts it off, in the same run of sound: there, how long they
    // sounded is what is checked.
    QTest::addColumn<bool>("firstIsWhole");

    // The click sounds for 0.20 s of its 0.23 s; the rest of it is exact silence. A cue cut
    // off still sounds for what the server holds (40 ms asked for). Two cues played one
    // after the other would sound for at least 0.43 s; a second cue ignored, 0.20 s.
    QTest::newRow("one cue plays to its end") << 1 << 0 << -1 << 0.17 << 0.25 << true;
    QTest::newRow("three cues handed over at once sound as the last") << 3 << 0 << -1 << 0.17 << 0.25 << false;
    // The first cue of a process also waits for the sound server's handshake, which a loaded
    // machine stretches by as much as the gap between two cues: where the gap counts, a
    // silent cue opens the stream first, so that what is heard starts with the first click.
    // A second cue 100 ms later then sounds up to 40 ms after that: 0.30 to 0.34 s in all.
    QTest::newRow("a second cue 100 ms later cuts the first off") << 2 << 100 << 400 << 0.24 << 0.40 << true;
    QTest::newRow("cues 500 ms apart both play to their end") << 2 << 500 << 400 << 0.66 << 0.80 << true;
}

void SoundCaptureTest::cueIsHeardAtItsLength()
{
    QFETCH(int, count);
    QFETCH(int, gapMs);
    QFETCH(int, warmMs);
    QFETCH(double, shortestSeconds);
    QFETCH(double, longestSeconds);
    QFETCH(bool, firstIsWhole);

    const QString recording = m_runtime.filePath(QStringLiteral("recording.wav"));
    QProcess *recorder = startRecording(recording);
    QVERIFY(recorder);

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

    // The first click was heard from its attack, with its shape (its level on the monitor
    // moves with how the server mixes a stream in, for paplay too).
    if (firstIsWhole) {
        const QList<QStringList> clicks = measureClicks(recording);
        QVERIFY(!clicks.isEmpty());
        const QString firstClick = clicks.first().join(QLatin1Char(' '));
        QVERIFY2(std::abs(clicks.first()[1].toDouble()) <= 10, qPrintable(firstClick));
        QVERIFY2(clicks.first()[4].toDouble() >= LeastMatch, qPrintable(firstClick));
    }
    recorder->deleteLater();
}

void SoundCaptureTest::everyCueIsHeardWholeFromItsFirstSample_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("gapMs");
    // Between two clicks the player's stream runs dry (underrun) and sits idle; a second
    // apart, PipeWire's PulseAudio service heard none of the cues after the first.
    QTest::newRow("four cues 700 ms apart, the stream idle between them") << 4 << 700;
    // Past the 5 s after which PipeWire's session manager suspends what is idle.
    QTest::newRow("three cues 6 s apart, past the idle suspension") << 3 << 6000;
    QTest::newRow("five cues 300 ms apart, each once the one before has ended") << 5 << 300;
}

void SoundCaptureTest::everyCueIsHeardWholeFromItsFirstSample()
{
    // Each cue of the run against paplay of the same wave in the same recording, before and
    // after it: every cue is there, and each begins and ends within 10 ms of where paplay's
    // clicks began and ended against the click's own attack and end, with the click's shape.
    QFETCH(int, count);
    QFETCH(int, gapMs);
    const QString recording = m_runtime.filePath(QStringLiteral("cues.wav"));
    QProcess *recorder = startRecording(recording, {QStringLiteral("--format=s16le"), QStringLiteral("--rate=44100"),
                                                    QStringLiteral("--channels=1")});
    QVERIFY(recorder);
    QString errors;
    QVERIFY2(run(QStringLiteral("paplay"), {m_click}, &errors), qPrintable(errors));
    QTest::qWait(300);
    const bool played = run(QStringLiteral(PLAY_CUE), {QString::number(count), QString::number(gapMs),
                                                       QStringLiteral("500")}, &errors);
    QVERIFY2(played && errors.isEmpty(), qPrintable(errors));
    QVERIFY2(run(QStringLiteral("paplay"), {m_click}, &errors), qPrintable(errors));
    QTest::qWait(300);
    interrupt(*recorder);
    recorder->deleteLater();

    struct Heard
    {
        double at, startLostMs, endLostMs, heardMs, match;
    };
    QList<Heard> clicks;
    for (const QStringList &f : measureClicks(recording)) {
        clicks.append({f[0].toDouble(), f[1].toDouble(), f[2].toDouble(), f[3].toDouble(), f[4].toDouble()});
        qInfo("%s at %.3f s: start %+.1f ms, end %+.1f ms, heard %.1f ms, match %.3f",
              clicks.size() == 1 || clicks.size() == count + 2 ? "paplay" : "cue   ", clicks.last().at,
              clicks.last().startLostMs, clicks.last().endLostMs, clicks.last().heardMs, clicks.last().match);
    }
    QCOMPARE(clicks.size(), count + 2);
    const Heard first = clicks.first();
    const Heard last = clicks.last();
    // Within 10 ms of where paplay's clicks began and ended.
    const auto near = [&](double ms, double Heard::*field) {
        return ms >= std::min(first.*field, last.*field) - 10 && ms <= std::max(first.*field, last.*field) + 10;
    };
    for (qsizetype i = 1; i <= count; ++i) {
        const Heard &cue = clicks[i];
        const QByteArray what = QStringLiteral("cue %1 at %2 s: start %3 ms, end %4 ms, match %5")
                                    .arg(i).arg(cue.at).arg(cue.startLostMs).arg(cue.endLostMs).arg(cue.match).toUtf8();
        QVERIFY2(near(cue.startLostMs, &Heard::startLostMs), what.constData());
        QVERIFY2(near(cue.endLostMs, &Heard::endLostMs), what.constData());
        QVERIFY2(cue.match >= LeastMatch, what.constData());
    }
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
