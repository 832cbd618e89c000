#include "support/CyclingWindow.h"

#include "browsing/pane/BrowserPane.h"
#include "support/LocalHttpServer.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

CyclingWindow::CyclingWindow(const LocalHttpServer &server, const QStringList &paths,
                             const QString &pauseSeconds)
{
    show();
    QStringList list;
    for (const QString &path : paths)
        list << (path.startsWith(u'/') ? server.url(path).toString() : path);
    findChild<QPlainTextEdit *>("Memo1")->setPlainText(list.join(u'\n'));
    findChild<QLineEdit *>("Edit2")->setText(pauseSeconds);
    findChild<QLineEdit *>("Edit3")->setText(pauseSeconds);
}

BrowserPane *CyclingWindow::pane() const
{
    return findChild<BrowserPane *>("CWB1");
}

void CyclingWindow::start()
{
    findChild<QPushButton *>("Button2")->click();
}

void CyclingWindow::stop()
{
    findChild<QPushButton *>("Button3")->click();
}
