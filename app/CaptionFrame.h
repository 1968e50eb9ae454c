#pragma once

#include <QWidget>

namespace app {

// A frame that groups controls: its background, an etched border and a caption
// written over the border's top edge in the text colour.
class CaptionFrame : public QWidget
{
    Q_OBJECT

public:
    explicit CaptionFrame(const QString &caption, QWidget *parent = nullptr);

    QString caption() const { return m_caption; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_caption;
};

} // namespace app
