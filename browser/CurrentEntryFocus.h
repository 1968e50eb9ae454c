// Qt tells assistive technology of a list taking the focus, after the list's own focus handler,
// and not of its current entry, which a screen reader then does not read (the folder open, the
// file picked). Called from a list's focusInEvent, this tells the entry once the list's own focus
// has been told.
#pragma once

class QListWidget;

namespace browser {

void tellCurrentEntryAfterFocus(QListWidget *list);

} // namespace browser
