#include "browsing/DroppedDialog.h"

#include <QCoreApplication>
#include <QDebug>

void reportDroppedDialog(const QUrl &page, const QString &kind)
{
    qWarning().noquote() << QCoreApplication::applicationName() + u':'
                         << "dropped a page's dialog:" << page.toString() + u',' << kind;
}
