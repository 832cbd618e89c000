#pragma once

#include <QFile>
#include <QString>

// Opens `file` only where it is a regular file (a link is followed), and
// without waiting: a device is not even opened, as some act on that, and a
// FIFO would keep the open waiting until some program wrote to it or read
// from it. What was opened is looked at once more, in case something took
// the file's place. With Append the file is made where there is none yet;
// otherwise it must be there. Unbuffered. `whyNot`, where given, gets the
// reason of a failure.
bool openRegularFile(QFile &file, QIODevice::OpenMode mode = QIODevice::ReadOnly,
                     QString *whyNot = nullptr);
