// Texts that a text box may hold, each named for its case: plain names, punctuation first or
// only, spaces, one character, none, combining marks, emoji sequences, right to left, long. The
// end-to-end tests read the same table (accessible_texts.json).
#pragma once

#include <QList>
#include <QString>

namespace testing_support {

struct TextSample {
    QString name;
    QString text;
};

// None when the table cannot be read.
QList<TextSample> textSamples();

} // namespace testing_support
