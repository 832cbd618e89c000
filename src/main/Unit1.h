#pragma once

#include "addresslist/ListSavePolicy.h"
#include "browsing/LoadOutcome.h"
#include "browsing/LoginWatch.h"
#include "browsing/RefreshCycle.h"
#include "main/CommandLine.h"

#include <QTimer>
#include <QWidget>

#include <chrono>
#include <memory>
#include <optional>

class IntervalTimer;
class LoginAndHistory;
class PageEngine;
class QIODevice;
namespace Ui {
class TForm1;
}

// The main window. Its controls come from Unit1.ui; each event goes to the
// handler named after the control and the event, and every handler runs
// inside the error display. What the controls' names stand for:
//   Edit1    address box             Button1  Open (打开网址)
//   Memo1    list box                Button2  Start (开始挂论坛)
//   Edit2    loop time box           Button3  Stop (停止挂论坛)
//   Edit3    list interval box       CWB1     browser pane
//   Timer1   cycle timer             GroupBox1, GroupBox2: the two groups
class TForm1 : public QWidget, private RefreshCycle::Host
{
    Q_OBJECT
public:
    // How long after the last edit of the list it is saved, besides at close.
    static constexpr std::chrono::seconds saveAfterEditDelay = ListSavePolicy::saveAfterEditDelay;

    // Throws Failure where the engine cannot be had.
    explicit TForm1(EngineChoice engine = EngineChoice::Embedded, QWidget *parent = nullptr);
    ~TForm1() override;

    const RefreshCycle &cycle() const { return m_cycle; }
    PageEngine &engine() const { return *m_engine; }
    // What the command line asks for. Pause texts go into the boxes as if
    // typed; the boxes keep theirs where nothing is given. The history goes
    // to `standardOutput` too where --log asks for it.
    void applyStartOptions(const StartOptions &options, QIODevice *standardOutput = nullptr);
    void setLoadTimeLimit(std::chrono::milliseconds limit);
    // The text that only a logged-in visitor sees, for this run (see
    // LoginWatch); the one kept in the settings otherwise.
    void setLoginText(const QString &text);
    const LoginWatch &loginWatch() const;
    // Where the history goes, and a device that gets each line as well.
    void useHistory(const QString &path, QIODevice *echo = nullptr);
    // The status line's menu: 登录检查… and 历史记录….
    void showLoginCheckDialog();
    void showHistoryWindow();

    // For a session that ends: saves the list if that needs nobody's say,
    // shows no box, and closes when it has saved. A failed save is reported
    // on the standard error output and at the next start.
    bool closeWithoutAsking();

    // For a request to end the program: saves the list as closeWithoutAsking()
    // does but leaves the window be. Returns false when the save failed, or
    // the list's edits are not in the file (one nobody could be asked about
    // replacing).
    bool saveWithoutAsking();

public slots:
    void Button1Click();
    void Button2Click();
    void CWB1DocumentComplete(const LoadOutcome &outcome);
    void Button3Click();
    void Timer1Timer();

protected:
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void FormCreate();
    // Whether the list's edits, where there are any, are in the file now.
    bool FormClose();
    bool askToReplaceListFile(const QString &question);
    void showCycleStatus();
    void showStatusMenu(QWidget *where, const QPoint &at);
    QWidget *makeEngine(EngineChoice choice);

    int listLineCount() const override;
    QString listLine(int index) const override;
    void openAddress(const QString &address, ListPlace place) override;
    void setTimerInterval(quint32 milliseconds) override;
    void setTimerEnabled(bool enabled) override;

    std::unique_ptr<Ui::TForm1> ui;
    IntervalTimer *Timer1;
    PageEngine *m_engine = nullptr;
    LoginAndHistory *m_loginAndHistory;
    RefreshCycle m_cycle;
    ListSavePolicy m_listSaving;
    QTimer m_statusCountdown; // once a second while the cycle waits
    std::optional<LoadOutcome> m_lastLoad;
    bool m_mayAsk = true;
    bool m_uneditedListUnwritable = false; // a close has shown why
};
