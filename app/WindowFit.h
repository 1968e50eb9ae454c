// How the window takes the design's outer size on each platform. The design gives the size
// of the whole window, title bar and borders included. Under an X11 window manager the frame
// is a window of its own whose size the client learns once the window is framed: the outer
// frame then takes the design's size and the client area gives up what the decorations take,
// as the design was drawn. On Wayland the decorations are either drawn by the toolkit inside
// the window's own surface (Qt's wayland plugin, its "bradient" title bar) or by the
// compositor, whose frame no client can learn: there the client area takes the design's size,
// so that no part of the design, the status lines at its foot least of all, goes under them.
// Where nothing frames the window (a bare X display, offscreen), both come to the same.
#pragma once

#include <QSize>
#include <QString>

#include <optional>

namespace app {

class WindowFit
{
public:
    enum class Fitted { OuterFrame, ClientArea };

    // platformName: QGuiApplication::platformName().
    explicit WindowFit(const QString &platformName);

    Fitted fitted() const { return m_fitted; }

    // The client area's size once the frame is known to take decoration (width and height of
    // the borders and title bar together); nothing while there is nothing to change: no frame
    // yet, or the fit already made. The fit is made once, so the window keeps its size after.
    std::optional<QSize> clientSize(QSize decoration);

private:
    Fitted m_fitted;
    bool m_done = false;
};

} // namespace app
