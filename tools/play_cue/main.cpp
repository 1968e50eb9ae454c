// Plays the click cue the way the window does: `play_cue COUNT GAP_MS TAIL_MS [WARM_MS]`
// plays it COUNT times, GAP_MS apart while events run, then keeps running TAIL_MS so that
// the last cue can be heard to its end. With WARM_MS, a silent copy of the click is played
// first and WARM_MS run, so that the player's stream is open before the cues that are heard.
// Exits non-zero if a call reports an error.
#include "base/EmbeddedResources.h"
#include "base/ProcessEnd.h"
#include "sound/SoundCues.h"
#include "sound/WaveImage.h"
#include "sound/WavePlayer.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <cstdio>
#include <optional>

namespace {

void runEventsFor(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// The click with its samples set to silence, in the click's own format so that it opens
// the stream the click plays on.
bool playSilentClick()
{
    QByteArray image;
    if (base::EmbeddedResources().load(QString::fromLatin1(sound::SoundCues::ResourceType), sound::SoundCues::ClickId, &image))
        return false;
    const std::optional<sound::WaveImage> wave = sound::WaveImage::parse(image);
    if (!wave)
        return false;
    const char silence = wave->bitsPerSample() == 8 ? char(0x80) : char(0);
    image.replace(wave->dataOffset(), wave->dataSize(), QByteArray(wave->dataSize(), silence));
    sound::WavePlayer::instance().playSound(image, sound::SoundCues::PlayFlags);
    return true;
}

} // namespace

int playCues(const QStringList &args)
{
    if (args.size() != 4 && args.size() != 5) {
        std::fprintf(stderr, "usage: play_cue COUNT GAP_MS TAIL_MS [WARM_MS]\n");
        return 2;
    }
    if (args.size() == 5) {
        if (!playSilentClick()) {
            std::fprintf(stderr, "play_cue: the click resource is missing or no wave\n");
            return 1;
        }
        runEventsFor(args[4].toInt());
    }
    const int count = args[1].toInt();
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            runEventsFor(args[2].toInt());
        sound::SoundCues::SoundId = sound::SoundCues::ClickId;
        if (const base::Error error = sound::SoundCues::PlaySoundResource(sound::SoundCues::SoundId)) {
            std::fprintf(stderr, "%d %s\n", error.number, qPrintable(error.description));
            return 1;
        }
    }
    runEventsFor(args[3].toInt());
    return 0;
}

// Ends without returning from main, as the program does (base/ProcessEnd.h).
int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    base::endProcessNow(playCues(application.arguments()));
}
