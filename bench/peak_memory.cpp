// peak_memory <game directory>
//
// Opens the crew table through the window, pages through every record with
// "next" (photo decoded, bound controls filled), and prints the number of
// records seen and the process's peak resident memory (VmHWM) in kB, once the audio
// thread has taken every cue handed to it (the first loads the sound libraries).
#include "app/ApplicationSetup.h"
#include "app/ContactosISS.h"
#include "base/ProcessEnd.h"
#include "base/ProcessMemory.h"
#include "sound/WavePlayer.h"

#include <QApplication>

#include <cstdio>

int measure(int argc, char *argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: peak_memory <game directory>\n");
        return 2;
    }
    app::setUpApplication();
    app::ContactosISS window;
    window.start(QString::fromLocal8Bit(argv[1]));
    if (window.ended())
        return 1;
    crew::RecordNavigator &navigator = window.navigator();
    qint64 records = navigator.current() ? 1 : 0;
    for (;;) {
        const crew::Bookmark before = navigator.current()->bookmark;
        if (navigator.moveNext())
            return 1;
        if (navigator.current()->bookmark == before)
            break;
        ++records;
    }
    QObject audio;
    audio.moveToThread(sound::WavePlayer::instance().audioThread());
    QMetaObject::invokeMethod(&audio, [] {}, Qt::BlockingQueuedConnection);
    std::printf("%lld %lld\n", records, base::ProcessMemory::peakResidentKb());
    return 0;
}

// Ends without returning from main, as the program does (base/ProcessEnd.h).
int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    base::endProcessNow(measure(argc, argv));
}
