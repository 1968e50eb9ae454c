#pragma once

namespace app {

// Names the application (the title of every message box that names none),
// and sets the style and the default dialog font the design was made with.
void setUpApplication();

} // namespace app
