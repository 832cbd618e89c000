#pragma once

#include <QByteArray>
#include <QString>

class CodePage;

// The list's text as the editor holds it (lines joined by "\n") from the
// bytes of the list file, and back. Reading ends at the first NUL byte and
// takes any of CR LF, lone CR and lone LF as a line break (so LF CR and
// CR CR LF each give an empty line); in a double-byte character set a CR or
// LF right after a lead byte belongs to that character. Other characters at
// which the list box would break a line (U+2028, U+2029, U+FDD0, U+FDD1)
// are kept as their bytes, no break. Writing joins lines with CR LF and adds
// nothing after the last line.
QString listTextFromFile(const QByteArray &fileBytes, const CodePage &codePage);
QByteArray listFileBytes(const QString &text, const CodePage &codePage);
