// How assistive technology sees the window and its own kinds of control: the window as a
// window; the navigator bar with its arrows as buttons; picture boxes as pictures, but the one
// with no name, which only decorates; the captioned frame as a group named by its caption,
// holding the controls laid over it; value labels with their captions, and those captions not
// again; a named combo box by its name, where Qt on Linux would name it by its text; line edits
// through AccessibleLineEdit; an announcement as a notification. Qt's other controls need nothing
// more than the names and descriptions the design gives them.
#pragma once

namespace app {

void installAccessibleControls();

} // namespace app
