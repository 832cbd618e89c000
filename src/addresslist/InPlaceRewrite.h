#pragma once

#include <QByteArray>
#include <QString>

// Rewriting the list file where it lies, for a folder in which no new file
// can be made beside it (a program installed for everybody, whose list is
// everybody's to write). Room for the new list is set aside before a byte of
// the file changes, so a full disk leaves it as it was; and a copy of both
// lists waits in the user's data folder until the new one is wholly on disk,
// so that a rewrite cut short by a kill or a power cut is undone at the next
// read. The caller holds the file's exclusive lock throughout.

// `fd` is open for writing on the list file at `path`, which holds `previous`.
// Throws the write error; the file then holds `previous` again.
void rewriteInPlace(int fd, const QString &path, const QByteArray &previous,
                    const QByteArray &bytes);

// True when a rewrite of the file at `path` was cut short, or its copy was
// left behind.
bool rewriteWasCutShort(const QString &path);

// Puts back the list that a rewrite cut short was replacing, where the file
// holds nothing but bytes of the two lists; keeps the new one where it was
// wholly written, and a file someone else has written since. `fd` is open for
// reading and writing on the file at `path`, or -1 where there is none. What
// it did is said on the standard error output.
void undoCutShortRewrite(int fd, const QString &path);
