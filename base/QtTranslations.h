#pragma once

namespace base {

// Qt's own texts (the text boxes' menu, the buttons of message boxes and file dialogs, the
// names of keys) in European Portuguese whatever the desktop's language, since all of the
// programs' own are. Call once the application object exists.
void installQtTranslations();

} // namespace base
