#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

class QIODevice;

// Reading and writing the list file whole. Failures throw Failure with the
// message the user sees. Two copies of the program respect each other through
// advisory locks: a read holds a shared lock, a write an exclusive one.

// The file's bytes, or nothing when no file (or a directory) is there.
// Anything else that is not a regular file (a FIFO, a device) cannot be read.
std::optional<QByteArray> readListFile(const QString &path);

// Replaces the file with `bytes`; anything but a regular file in the way
// cannot be replaced. The new content is written beside the file
// and moved over it only once complete, so a failure or a crash part-way
// leaves the previous list as it was. Where the directory takes no new file
// but the list file itself is writable, the file is rewritten in place.
void writeListFile(const QString &path, const QByteArray &bytes);

// The write itself, on any device, so that a failing one can be tried.
void writeListBytes(QIODevice &device, const QByteArray &bytes);
