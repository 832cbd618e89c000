#include "main/LoginAndHistory.h"

#include "browsing/PageEngine.h"
#include "history/HistoryEntry.h"
#include "history/HistoryLog.h"
#include "history/LoginSignsFile.h"
#include "main/HistoryWindow.h"
#include "main/LoginCheckDialog.h"
#include "main/Settings.h"
#include "platform/DesktopNotifier.h"
#include "platform/widgets/ErrorDisplay.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QRegularExpression>

LoginAndHistory::LoginAndHistory(PageEngine &engine, QLabel *loginLabel, QWidget *window)
    : QObject(window), m_engine(engine), m_loginLabel(loginLabel), m_window(window),
      m_notifier(new DesktopNotifier(QDBusConnection::sessionBus(), this))
{
    connect(&engine, &PageEngine::openingEnded, this, &LoginAndHistory::onOpeningEnded);
}

LoginAndHistory::~LoginAndHistory() = default;

void LoginAndHistory::setLoginText(const QString &text)
{
    // A page's text is looked for within a line: a text of several lines
    // would never be found.
    const QString firstLine =
        text.section(QRegularExpression(QStringLiteral("[\\r\\n\\x{2028}\\x{2029}]")), 0, 0)
            .trimmed();
    if (firstLine != text.trimmed())
        qWarning().noquote() << QCoreApplication::applicationName() + u':'
                             << QStringLiteral("the login text holds a line break: its first line, "
                                               "\"%1\", is looked for")
                                    .arg(firstLine);
    m_engine.setLoginText(firstLine);
    if (firstLine != m_watch.loginText()) {
        m_watch.setLoginText(firstLine);
        if (!m_signsPath.isEmpty())
            m_watch.setKnownSigns(LoginSignsFile::read(m_signsPath, firstLine));
    }
    showLoginStatus();
}

void LoginAndHistory::restartWatch()
{
    m_watch.restart();
    showLoginStatus();
}

void LoginAndHistory::useHistory(const QString &path, QIODevice *echo)
{
    m_history = std::make_unique<HistoryLog>(path, echo);
    m_historyPath = path;
    // What the watch keeps of each page is kept beside the history.
    m_signsPath = LoginSignsFile::besideHistory(path);
    m_watch.setKnownSigns(LoginSignsFile::read(m_signsPath, m_watch.loginText()));
    connect(m_history.get(), &HistoryLog::failed, this, [this](const QString &why) {
        qWarning().noquote() << QCoreApplication::applicationName() + u':'
                             << QStringLiteral("the history is not written: %1").arg(why);
        emit historyFailed(why);
    });
}

void LoginAndHistory::setHistoryEcho(QIODevice *echo)
{
    m_history->setEcho(echo);
}

void LoginAndHistory::onOpeningEnded(const Opening &opening)
{
    const LoginWatch::Verdict verdict =
        m_watch.judge(opening.place().line, opening.address(), opening.outcome());
    if (verdict.signsKept && !m_signsPath.isEmpty() &&
        !LoginSignsFile::write(m_signsPath, m_watch.loginText(), m_watch.knownSigns()))
        qWarning().noquote()
            << QCoreApplication::applicationName() + u':'
            << QStringLiteral("cannot keep the login watch's signs in %1").arg(m_signsPath);
    if (m_history)
        m_history->append(HistoryEntry::of(opening, verdict.state).toLine());
    showLoginStatus();
    if (verdict.change == LoginWatch::Change::Lost) {
        m_notifier->notify(tr("挂论坛工具：登录已失效"), opening.address());
        QApplication::alert(m_window);
    } else if (verdict.change == LoginWatch::Change::Restored) {
        m_notifier->notify(tr("挂论坛工具：登录已恢复"), opening.address());
    }
}

void LoginAndHistory::showLoginStatus()
{
    using State = LoginWatch::State;
    if (m_watch.state() == State::Lost) {
        m_loginLabel->setText(tr("登录已失效（第 %1 行，%2）")
                                  .arg(m_watch.lostAtLine())
                                  .arg(m_watch.lostAt().toString(QStringLiteral("HH:mm"))));
        // Red on the window's own background, as an error shows.
        m_loginLabel->setStyleSheet(
            QStringLiteral("QLabel { color: #c00000; font-weight: bold; }"));
    } else {
        m_loginLabel->setText(tr("登录正常"));
        m_loginLabel->setStyleSheet({});
    }
    m_loginLabel->setVisible(m_watch.state() != State::NotJudged);
}

void LoginAndHistory::addMenuActions(QMenu &menu)
{
    connect(menu.addAction(tr("登录检查…")), &QAction::triggered, this,
            &LoginAndHistory::showLoginCheckDialog);
    connect(menu.addAction(tr("历史记录…")), &QAction::triggered, this,
            &LoginAndHistory::showHistoryWindow);
}

void LoginAndHistory::showLoginCheckDialog()
{
    LoginCheckDialog dialog(m_watch.loginText(), m_window);
    if (dialog.exec() != QDialog::Accepted)
        return;
    setLoginText(dialog.loginText());
    ErrorDisplay::guard([this] { storeLoginText(m_watch.loginText()); });
}

void LoginAndHistory::showHistoryWindow()
{
    m_history->flush(); // the openings so far are all in the file
    if (!m_historyWindow) {
        m_historyWindow = new HistoryWindow(m_historyPath, m_window);
        m_historyWindow->setAttribute(Qt::WA_DeleteOnClose);
    } else {
        m_historyWindow->refresh();
    }
    m_historyWindow->show();
    m_historyWindow->raise();
    m_historyWindow->activateWindow();
}
