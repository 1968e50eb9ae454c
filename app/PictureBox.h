#pragma once

#include <QImage>
#include <QWidget>

namespace app {

// Shows one picture at its natural size from the top-left corner, cut off at
// the edges. Opaque boxes fill their background first; transparent ones let
// the controls beneath show through around and inside the picture.
class PictureBox : public QWidget
{
    Q_OBJECT

public:
    enum class Background { Opaque, Transparent };

    explicit PictureBox(Background background, QWidget *parent = nullptr);

    void setPicture(const QImage &picture);
    const QImage &picture() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_picture;
    Background m_background;
};

} // namespace app
