#include "app/StartupPrefetch.h"

#include "app/StoredPictures.h"
#include "base/StartupTrace.h"

#include <QFontDatabase>

#include <fontconfig/fontconfig.h>
#include <sqlite3.h>

namespace app {

StartupPrefetch::StartupPrefetch()
    : m_thread([this] {
        // Reading the configuration is most of what the first text laid out waits for;
        // Qt's font database finds it loaded.
        FcInit();
        base::StartupTrace::mark("font configuration read");
        sqlite3_initialize();
        StoredPictures::background();
        StoredPictures::windowIcon();
        base::StartupTrace::mark("pictures decoded");
        m_decided.acquire();
        if (m_applicationReady) {
            QFontDatabase::families();
            base::StartupTrace::mark("font database filled");
        }
    })
{
}

StartupPrefetch::~StartupPrefetch()
{
    finish();
}

void StartupPrefetch::applicationReady()
{
    m_applicationReady = true;
    m_decided.release();
}

void StartupPrefetch::finish()
{
    if (!m_thread.joinable())
        return;
    if (!m_applicationReady)
        m_decided.release();
    m_thread.join();
}

} // namespace app
