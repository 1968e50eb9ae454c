// The stored fields a row of an exported file stands for, rebuilt from its texts: each field
// typed as the record's field is now, so that a row the player left as it was exported gives
// back, field for field, what was fingerprinted then (crew/RecordFingerprint.h), whatever the
// record holds now.
#pragma once

#include "crew/CrewRecord.h"

#include <QByteArray>
#include <QByteArrayView>

namespace crew {

// The field the text of an export stands for, given the field as it is now and the text the
// export would write for it now (CrewStream::text): that field itself when both texts are the
// same value; otherwise the text read as a value of the field's type now (an integer, a real,
// with a decimal comma as a spreadsheet in a Portuguese locale writes it) or, when it is no
// such value, as text.
StoredField fieldFromText(QByteArrayView text, const StoredField &now, QByteArrayView nowText);

// The photo an export wrote as the bytes of its file: now itself when it holds those bytes; a
// blob of them otherwise; for no file, what an export writes none for (a NULL, unless the
// photo is empty now).
StoredField photoFromFile(const QByteArray *fileBytes, const StoredField &now);

} // namespace crew
