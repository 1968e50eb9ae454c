// The audio sink's source: serves the samples of the current cue, then nothing until the
// next one. Starting a cue drops whatever the previous one had left.
#pragma once

#include <QByteArray>
#include <QIODevice>

namespace sound {

class CueStream : public QIODevice
{
    Q_OBJECT

public:
    explicit CueStream(QObject *parent = nullptr);

    // Serves image[offset, offset + size) from now on; the image is shared, not copied.
    void start(const QByteArray &image, qsizetype offset, qsizetype size);

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override;

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 maxSize) override;

private:
    QByteArray m_image;
    qsizetype m_position = 0;
    qsizetype m_end = 0;
};

} // namespace sound
