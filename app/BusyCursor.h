// The busy cursor over the program's windows for as long as it lives, for work done on the
// window's own thread that can take longer than a blink: a save that copies the crew file first,
// or that waits on another program's lock. It shows at once, not when the event loop next runs.
#pragma once

namespace app {

class BusyCursor
{
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;
};

} // namespace app
