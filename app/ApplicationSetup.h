#pragma once

namespace app {

// Names the application (the title of every message box that names none),
// sets the style and the default dialog font the design was made with,
// puts Qt's own texts into European Portuguese and makes the window's own
// kinds of control known to assistive technology.
void setUpApplication();

} // namespace app
