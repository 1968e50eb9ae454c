// How the window takes the design's size on each platform, as the frame becomes known:
// under an X11 window manager the outer frame (once), on Wayland the client area.
#include "app/WindowDesign.h"
#include "app/WindowFit.h"

#include <QTest>

#include <optional>
#include <vector>

Q_DECLARE_METATYPE(app::WindowFit::Fitted)

namespace {

using Fitted = app::WindowFit::Fitted;

// The decorations as a window manager or compositor gives them, one after another, and the
// client size the window is to take at each; an empty QSize where it is to change nothing.
using Steps = std::vector<std::pair<QSize, QSize>>;

} // namespace

Q_DECLARE_METATYPE(Steps)

class WindowFitTest : public QObject
{
    Q_OBJECT

private slots:
    void clientSizeAsTheFrameBecomesKnown_data();
    void clientSizeAsTheFrameBecomesKnown();
};

void WindowFitTest::clientSizeAsTheFrameBecomesKnown_data()
{
    QTest::addColumn<QString>("platform");
    QTest::addColumn<Fitted>("fitted");
    QTest::addColumn<Steps>("steps");

    constexpr int width = app::WindowDesign::OuterWidth;
    constexpr int height = app::WindowDesign::OuterHeight;
    const QSize none;
    QTest::newRow("X11 without a window manager") << "xcb" << Fitted::OuterFrame << Steps{{{0, 0}, none}};
    QTest::newRow("X11 framed after it is shown, once")
        << "xcb" << Fitted::OuterFrame
        << Steps{{{0, 0}, none}, {{2, 21}, {width - 2, height - 21}}, {{2, 21}, none}, {{8, 40}, none}};
    QTest::newRow("X11 title bar without side borders")
        << "xcb" << Fitted::OuterFrame << Steps{{{0, 21}, {width, height - 21}}};
    QTest::newRow("Wayland, Qt's decorations in the surface")
        << "wayland" << Fitted::ClientArea << Steps{{{6, 33}, none}, {{0, 0}, none}};
    QTest::newRow("Wayland over EGL") << "wayland-egl" << Fitted::ClientArea << Steps{{{6, 33}, none}};
    QTest::newRow("Wayland, the compositor's frame unknown")
        << "wayland" << Fitted::ClientArea << Steps{{{0, 0}, none}};
    QTest::newRow("offscreen") << "offscreen" << Fitted::OuterFrame << Steps{{{0, 0}, none}};
}

void WindowFitTest::clientSizeAsTheFrameBecomesKnown()
{
    QFETCH(QString, platform);
    QFETCH(Fitted, fitted);
    QFETCH(Steps, steps);

    app::WindowFit fit(platform);
    QCOMPARE(fit.fitted(), fitted);
    for (const auto &[decoration, expected] : steps) {
        const std::optional<QSize> size = fit.clientSize(decoration);
        QCOMPARE(size.value_or(QSize()), expected);
    }
}

QTEST_GUILESS_MAIN(WindowFitTest)
#include "tst_windowfit.moc"
