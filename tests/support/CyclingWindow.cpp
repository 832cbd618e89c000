#include "support/CyclingWindow.h"

#include "support/LocalHttpServer.h"

CyclingWindow::CyclingWindow(const LocalHttpServer &server, const QStringList &paths,
                             const QString &pauseSeconds, EngineChoice engine)
    : TForm1(engine), m_engine(engine)
{
    show();
    QStringList list;
    for (const QString &path : paths)
        list << (path.startsWith(u'/') ? server.url(path).toString() : path);
    m_driver.setList(list);
    m_driver.setPauses(pauseSeconds, pauseSeconds);
}
