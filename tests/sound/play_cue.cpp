// Plays the click cue the way the window does: `play_cue COUNT GAP_MS TAIL_MS` plays it
// COUNT times, GAP_MS apart while events run, then keeps running TAIL_MS so that the
// last cue can be heard to its end. Exits non-zero if a call reports an error.
#include "sound/SoundCues.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <cstdio>

namespace {

void runEventsFor(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const QStringList args = application.arguments();
    if (args.size() != 4) {
        std::fprintf(stderr, "usage: play_cue COUNT GAP_MS TAIL_MS\n");
        return 2;
    }
    const int count = args[1].toInt();
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            runEventsFor(args[2].toInt());
        sound::SoundCues::SoundId = 10;
        if (const app::Error error = sound::SoundCues::PlaySoundResource(sound::SoundCues::SoundId)) {
            std::fprintf(stderr, "%d %s\n", error.number, qPrintable(error.description));
            return 1;
        }
    }
    runEventsFor(args[3].toInt());
    return 0;
}
