// Start-up work done on a second thread while the main thread makes the application object
// and builds the window: the system's font configuration is read, SQLite is initialised and
// the stored pictures are decoded; once the application object exists, Qt's font database
// is filled. What the thread has not finished when the main thread needs it, the main
// thread waits for or does itself: the outcome is the same without it.
#pragma once

#include <semaphore>
#include <thread>

namespace app {

class StartupPrefetch
{
public:
    // Starts the work that needs no application object.
    StartupPrefetch();
    // Calls finish().
    ~StartupPrefetch();

    StartupPrefetch(const StartupPrefetch &) = delete;
    StartupPrefetch &operator=(const StartupPrefetch &) = delete;

    // The application object exists: the font database may be filled. Call finish()
    // before the application object is destroyed.
    void applicationReady();
    // Waits for the thread; without applicationReady() it leaves the font database alone.
    void finish();

private:
    // Written on the main thread only; the thread reads it after m_decided is released.
    bool m_applicationReady = false;
    std::binary_semaphore m_decided{0};
    std::thread m_thread;
};

} // namespace app
