#pragma once

#include <QList>
#include <QPointer>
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

    // For assistive technology, widget, a sibling the design lays over the frame, belongs in
    // the frame; to the eye nothing changes.
    void hold(QWidget *widget);
    QList<QWidget *> heldWidgets() const;
    // The frame beside widget that holds it, or null.
    static CaptionFrame *holderOf(const QWidget *widget);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_caption;
    QList<QPointer<QWidget>> m_held;
};

} // namespace app
