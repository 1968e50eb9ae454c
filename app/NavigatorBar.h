#pragma once

#include <QWidget>

namespace app {

// The record navigator's bar: four square arrow buttons as tall as the bar
// (first and previous at its left end, next and last at its right end)
// around a caption. It never takes the focus.
class NavigatorBar : public QWidget
{
    Q_OBJECT

public:
    enum Button { First, Previous, Next, Last, None };

    explicit NavigatorBar(const QString &caption, QWidget *parent = nullptr);

    QString caption() const { return m_caption; }
    QRect buttonRect(Button button) const;

signals:
    void firstClicked();
    void previousClicked();
    void nextClicked();
    void lastClicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    Button buttonAt(const QPoint &point) const;
    void drawButton(QPainter &painter, Button button) const;

    QString m_caption;
    Button m_pressed = None;
    bool m_pressedInside = false;
};

} // namespace app
