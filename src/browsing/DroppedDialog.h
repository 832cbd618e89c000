#pragma once

#include <QString>
#include <QUrl>

// Writes the one line on stderr that tells of a page's dialog nobody was
// asked: the page's address and the kind of dialog.
void reportDroppedDialog(const QUrl &page, const QString &kind);
