#pragma once

#include <QString>
#include <QUrl>

// The address an engine opens for a text typed into the address box or
// read from the list. Blanks around it are dropped and a bare host name is
// completed as browsers do ("bbs.example.com" opens http://bbs.example.com).
// Local files open only from an explicit file: address: a bare path is no
// address at all, so that a list line starting with "/" never reads a file.
// Text that is no address gives a blank page.
QUrl addressToOpen(const QString &text);
