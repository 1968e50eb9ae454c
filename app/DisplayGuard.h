// Qt ends a program whose platform plugin cannot reach a display (none is named, or the one
// named does not answer) with a fatal message, lines of advice and an abort, status 134.
// While the application object is being made, a DisplayGuard holds Qt's messages back. If
// the fatal one comes, it writes one line saying that there is no display to standard error
// and calls the function it was given, which ends the process with status 1. Once the
// display is reached, the messages held back go out as they came.
#pragma once

namespace app {

class DisplayGuard
{
public:
    using EndProcess = void (*)(int status);

    explicit DisplayGuard(EndProcess endProcess);
    // Calls reached().
    ~DisplayGuard();

    DisplayGuard(const DisplayGuard &) = delete;
    DisplayGuard &operator=(const DisplayGuard &) = delete;

    // The application object exists: Qt's messages go to their handler again.
    void reached();
};

} // namespace app
