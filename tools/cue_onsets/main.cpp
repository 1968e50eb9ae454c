// How each click in a recording of a sound server's output began and ended, against the
// embedded click itself:
//   cue_onsets click FILE        writes the embedded click to FILE, for paplay
//   cue_onsets RECORDING.wav     one line per click heard in the recording (16-bit PCM at
//                                the click's rate, any number of channels):
//       <at s> <start lost ms> <end lost ms> <heard ms> <match>
// A click is a run of sound with no pause of 60 ms inside. Each is matched against the
// click's samples (normalised cross-correlation, 1 for the same shape at any level) to find
// where the click's first sample lies in the recording; "start lost" is how much later than
// the click's own attack the sound began there, "end lost" how much sooner it stopped. A click
// heard whole, from its first sample, has both near 0 and a match near 1, as paplay's has.
#include "sound/SoundCues.h"
#include "sound/WaveImage.h"

#include <QCoreApplication>
#include <QFile>
#include <QtEndian>

#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

// Sound is what lies above 1 % of full scale; the click's quiet tail below it counts as silence.
constexpr double Threshold = 0.01;
constexpr double PauseSeconds = 0.060;
// How much of a click's start the search allows to be missing.
constexpr double MostLostSeconds = 0.150;

struct Samples
{
    std::vector<double> values;
    int rate = 0;
};

std::optional<Samples> decode(const QByteArray &image)
{
    const std::optional<sound::WaveImage> wave = sound::WaveImage::parse(image);
    if (!wave || wave->bitsPerSample() != 16)
        return std::nullopt;
    Samples samples;
    samples.rate = int(wave->sampleRate());
    const int channels = wave->channels();
    const qsizetype frames = wave->dataSize() / wave->blockAlign();
    samples.values.resize(size_t(frames));
    const char *data = image.constData() + wave->dataOffset();
    for (qsizetype frame = 0; frame < frames; ++frame) {
        double sum = 0;
        for (int channel = 0; channel < channels; ++channel)
            sum += qFromLittleEndian<qint16>(data + (frame * channels + channel) * 2) / 32768.0;
        samples.values[size_t(frame)] = sum / channels;
    }
    return samples;
}

QByteArray embeddedClick()
{
    QFile resource(QStringLiteral(":/%1/%2").arg(QLatin1String(sound::SoundCues::ResourceType)).arg(sound::SoundCues::ClickId));
    return resource.open(QIODevice::ReadOnly) ? resource.readAll() : QByteArray();
}

struct Span
{
    qsizetype first = -1;
    qsizetype last = -1;
};

std::vector<Span> sounding(const std::vector<double> &values, qsizetype pause)
{
    std::vector<Span> spans;
    for (qsizetype i = 0; i < qsizetype(values.size()); ++i) {
        if (std::abs(values[size_t(i)]) <= Threshold)
            continue;
        if (spans.empty() || i - spans.back().last > pause)
            spans.push_back({i, i});
        spans.back().last = i;
    }
    return spans;
}

// Normalised cross-correlation of the click's sounding part placed with its sample 0 at `at`.
double match(const std::vector<double> &recording, const std::vector<double> &click, Span sound, qsizetype at)
{
    double product = 0, recorded = 0, reference = 0;
    for (qsizetype k = sound.first; k <= sound.last; ++k) {
        const qsizetype i = at + k;
        const double x = i >= 0 && i < qsizetype(recording.size()) ? recording[size_t(i)] : 0.0;
        const double r = click[size_t(k)];
        product += x * r;
        recorded += x * x;
        reference += r * r;
    }
    return recorded > 0 && reference > 0 ? product / std::sqrt(recorded * reference) : 0.0;
}

int analyse(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cue_onsets: cannot read %s\n", qPrintable(path));
        return 1;
    }
    const std::optional<Samples> recording = decode(file.readAll());
    const std::optional<Samples> click = decode(embeddedClick());
    if (!recording || !click || recording->rate != click->rate) {
        std::fprintf(stderr, "cue_onsets: %s is no 16-bit wave at the click's rate\n", qPrintable(path));
        return 1;
    }
    const double rate = click->rate;
    const std::vector<Span> clickSpans = sounding(click->values, qsizetype(PauseSeconds * rate));
    if (clickSpans.empty())
        return 1;
    const Span clickSound{clickSpans.front().first, clickSpans.back().last};
    for (const Span heard : sounding(recording->values, qsizetype(PauseSeconds * rate))) {
        // Where the click's sample 0 lies: its attack at the start heard, or up to
        // MostLostSeconds before that if the start was lost.
        const qsizetype latest = heard.first - clickSound.first + qsizetype(0.005 * rate);
        qsizetype best = latest;
        double bestMatch = -1;
        for (qsizetype at = latest - qsizetype(MostLostSeconds * rate); at <= latest; ++at) {
            const double m = match(recording->values, click->values, clickSound, at);
            if (m > bestMatch) {
                bestMatch = m;
                best = at;
            }
        }
        std::printf("%.4f %.1f %.1f %.1f %.3f\n", heard.first / rate, (heard.first - (best + clickSound.first)) * 1000 / rate,
                    ((best + clickSound.last) - heard.last) * 1000 / rate, (heard.last - heard.first) * 1000 / rate, bestMatch);
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const QStringList args = application.arguments();
    if (args.size() == 3 && args[1] == QLatin1String("click")) {
        QFile out(args[2]);
        const QByteArray click = embeddedClick();
        return !click.isEmpty() && out.open(QIODevice::WriteOnly) && out.write(click) == click.size() ? 0 : 1;
    }
    if (args.size() == 2)
        return analyse(args[1]);
    std::fprintf(stderr, "usage: cue_onsets click FILE | cue_onsets RECORDING.wav\n");
    return 2;
}
