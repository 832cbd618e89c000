#pragma once

#include "browsing/LoginWatch.h"

#include <QObject>
#include <QPointer>

#include <memory>

class DesktopNotifier;
class HistoryLog;
class HistoryWindow;
class Opening;
class PageEngine;
class QIODevice;
class QLabel;
class QMenu;
class QWidget;

// What the window shows and keeps of each opening that ends: whether the
// forum still takes the user for logged in (LoginWatch, its signs kept beside
// the history), in the login label and in a desktop notification when that
// changes, and the history of the openings, with its window.
class LoginAndHistory : public QObject
{
    Q_OBJECT
public:
    // Follows `engine`'s openings; `loginLabel` shows the watch's view.
    LoginAndHistory(PageEngine &engine, QLabel *loginLabel, QWidget *window);
    ~LoginAndHistory() override;

    const LoginWatch &loginWatch() const { return m_watch; }
    // The text that only a logged-in visitor sees; its first line is looked for.
    void setLoginText(const QString &text);
    // At Start: no page is taken for lost any more.
    void restartWatch();

    // Where the history goes, and a device that gets each line as well.
    void useHistory(const QString &path, QIODevice *echo = nullptr);
    void setHistoryEcho(QIODevice *echo);

    // The status line's menu: 登录检查… and 历史记录….
    void addMenuActions(QMenu &menu);
    void showLoginCheckDialog();
    void showHistoryWindow();

signals:
    void historyFailed(const QString &why);

private:
    void onOpeningEnded(const Opening &opening);
    void showLoginStatus();

    PageEngine &m_engine;
    QLabel *m_loginLabel;
    QWidget *m_window;
    DesktopNotifier *m_notifier;
    LoginWatch m_watch;
    QString m_signsPath;
    std::unique_ptr<HistoryLog> m_history;
    QString m_historyPath;
    QPointer<HistoryWindow> m_historyWindow;
};
