#include "support/CyclingWindow.h"

#include "browsing/pane/BrowserPane.h"
#include "support/LocalHttpServer.h"

CyclingWindow::CyclingWindow(const LocalHttpServer &server, const QStringList &paths,
                             const QString &pauseSeconds, EngineChoice engine)
    : TForm1(engine)
{
    show();
    QStringList list;
    for (const QString &path : paths)
        list << (path.startsWith(u'/') ? server.url(path).toString() : path);
    m_driver.setList(list);
    m_driver.setPauses(pauseSeconds, pauseSeconds);
}

BrowserPane *CyclingWindow::pane() const
{
    return qobject_cast<BrowserPane *>(findChild<QWidget *>(QStringLiteral("CWB1")));
}
