// What identifies a record's stored state: BLAKE2b-256 over its ten stored fields, so that a file
// that carries it can tell whether the astronaut it was written from is still the one in the row.
//
// The bytes hashed are, for each field in the table's order (Nome, Foto, Profissao, Valor,
// StatusA, StatusB, Area, Saude, Stress, Fadiga): one byte for its SQLite type (1 integer,
// 2 real, 3 text, 4 blob, 5 NULL), the value's length in bytes as 8 bytes big-endian, then the
// value: an integer as 8 bytes big-endian two's complement, a real as its 8-byte IEEE 754 form
// big-endian, text in UTF-8, a blob as it is, NULL as nothing. The fingerprint is the hash in
// 64 lowercase hexadecimal digits. BLAKE2b (RFC 7693, `b2sum -l 256`) rather than SHA-256: every
// photo is hashed on every export and import, and Qt's BLAKE2b runs about four times as fast.
#pragma once

#include "crew/CrewRecord.h"

#include <QByteArray>

#include <vector>

namespace crew {

QByteArray recordFingerprint(const std::vector<StoredField> &stored);

} // namespace crew
