#pragma once

#include <QKeySequence>
#include <QWidget>

namespace app {

// The record navigator's bar: four square arrow buttons as tall as the bar
// (first and previous at its left end, next and last at its right end)
// around a caption. It never takes the focus; each button has a key that
// presses it from anywhere in the bar's window.
class NavigatorBar : public QWidget
{
    Q_OBJECT

public:
    enum Button { First, Previous, Next, Last, None };

    explicit NavigatorBar(const QString &caption, QWidget *parent = nullptr);

    QString caption() const { return m_caption; }
    QRect buttonRect(Button button) const;
    // The button under a point of the bar, or None.
    Button buttonAt(const QPoint &point) const;

    // What the button is called when it is named rather than seen, in Portuguese.
    static QString buttonName(Button button);
    // Ctrl+Home, Ctrl+PgUp, Ctrl+PgDown, Ctrl+End: first, previous, next, last.
    static QKeySequence shortcut(Button button);

    // Presses a button as a click on it does.
    void click(Button button);

    // A text box takes Ctrl+Home and Ctrl+End for itself; with this, those keys page from
    // control too. In one line they mean no more than Home and End, which stay.
    void takeKeysFrom(QWidget *control);

signals:
    void firstClicked();
    void previousClicked();
    void nextClicked();
    void lastClicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void drawButton(QPainter &painter, Button button) const;

    QString m_caption;
    Button m_pressed = None;
    bool m_pressedInside = false;
};

} // namespace app
