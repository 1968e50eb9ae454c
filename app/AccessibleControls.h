// How assistive technology sees the window's own kinds of control: the navigator bar with its
// arrows as buttons, picture boxes as pictures, the captioned frame as a group named by its
// caption, value labels with their captions, a named combo box by its name, where Qt on Linux
// would name it by its text, and line edits through AccessibleLineEdit. Qt's other controls
// need nothing more than the names and descriptions the design gives them.
#pragma once

namespace app {

void installAccessibleControls();

} // namespace app
