#pragma once

#include <QStringView>

#include <optional>

// Reads a whole number as the pause boxes accept it (lists and habits of
// users depend on exactly these forms):
// leading blanks, then either an optional sign and decimal digits within the
// signed 32-bit range, or one of the prefixes "$", "x", "X", "0x", "0X" and up
// to 2^32-1 in hexadecimal, read as a signed 32-bit value. Anything else,
// including a trailing blank, is not a whole number.
std::optional<qint32> toWholeNumber(QStringView text);
