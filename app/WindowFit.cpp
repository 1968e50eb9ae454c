#include "app/WindowFit.h"

#include "app/WindowDesign.h"

namespace app {

namespace {

// Qt names its Wayland platforms "wayland", "wayland-egl", "wayland-brcm" and so on.
bool isWayland(const QString &platformName)
{
    return platformName.startsWith(QLatin1String("wayland"));
}

} // namespace

WindowFit::WindowFit(const QString &platformName)
    : m_fitted(isWayland(platformName) ? Fitted::ClientArea : Fitted::OuterFrame)
{
}

std::optional<QSize> WindowFit::clientSize(QSize decoration)
{
    if (m_done || m_fitted == Fitted::ClientArea || decoration.isNull())
        return std::nullopt;
    m_done = true;
    return QSize(WindowDesign::OuterWidth - decoration.width(), WindowDesign::OuterHeight - decoration.height());
}

} // namespace app
