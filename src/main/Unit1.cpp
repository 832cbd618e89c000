#include "main/Unit1.h"

#include "browsing/CycleStatus.h"
#include "browsing/PageEngine.h"
#include "history/HistoryLog.h"
#include "main/LoginAndHistory.h"
#include "main/Settings.h"
#include "platform/CodePage.h"
#include "platform/IntervalTimer.h"
#include "platform/widgets/ErrorDisplay.h"
#include "platform/widgets/InputWatch.h"
#include "platform/widgets/WrappedTextEdit.h"
#include "ui_Unit1.h"

#include <QCloseEvent>
#include <QDir>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>

#include <limits>

TForm1::TForm1(EngineChoice engine, QWidget *parent)
    : QWidget(parent), ui(std::make_unique<Ui::TForm1>()), m_cycle(*this, CodePage::ofLocale()),
      m_listSaving(
          QCoreApplication::applicationFilePath(), CodePage::ofLocale(),
          [this] { return ui->Memo1->text(); },
          [this] { return ui->Memo1->document()->isModified(); },
          [this](const QString &question) { return askToReplaceListFile(question); })
{
    ui->setupUi(this);
    // A line box would cut a longer paste at 32,767 characters without a word;
    // a forum address with a long query must open as pasted.
    for (QLineEdit *box : {ui->Edit1, ui->Edit2, ui->Edit3})
        box->setMaxLength(std::numeric_limits<int>::max());
    // The pages' place, between the boxes and the status line.
    QWidget *CWB1 = makeEngine(engine);
    CWB1->setObjectName(QStringLiteral("CWB1"));
    CWB1->setFocusPolicy(Qt::StrongFocus);
    ui->FormLayout->insertWidget(ui->FormLayout->indexOf(ui->statusRow), CWB1);
    setTabOrder(ui->Edit3, CWB1);
    // Whether the forum still takes the user for logged in, and the history
    // of every opening, are told of each opening's end before the window.
    m_loginAndHistory = new LoginAndHistory(*m_engine, ui->loginStatus, this);
    connect(m_loginAndHistory, &LoginAndHistory::historyFailed, this, [this](const QString &why) {
        ui->statusLine->setToolTip(tr("历史记录无法写入：%1").arg(why));
    });
    connect(m_engine, &PageEngine::loadEnded, this, &TForm1::CWB1DocumentComplete);
    setLoginText(storedLoginText());
    useHistory(HistoryLog::defaultPath());
    for (QLabel *status : {ui->statusLine, ui->loginStatus})
        connect(status, &QWidget::customContextMenuRequested, this,
                [this, status](const QPoint &at) { showStatusMenu(status, at); });
    // Typing into a page holds the cycle; keys in the window's own boxes do not.
    connect(m_engine, &PageEngine::personTyped, this, [this] { m_cycle.userTyped(); });
    // A person at the window wakes a resting page.
    auto *input = new InputWatch(this);
    for (auto sign :
         {&InputWatch::keyPressed, &InputWatch::buttonPressed, &InputWatch::pointerMoved})
        connect(input, sign, m_engine, &PageEngine::personPresent);
    ErrorDisplay::setOwner(this);
    Timer1 = new IntervalTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    connect(Timer1, &IntervalTimer::timeout, this, &TForm1::Timer1Timer);
    m_statusCountdown.setInterval(1000);
    connect(&m_statusCountdown, &QTimer::timeout, this, &TForm1::showCycleStatus);
    ui->Edit1->setFocus(Qt::OtherFocusReason);
    ErrorDisplay::guard([this] { FormCreate(); });
    m_listSaving.takeNoteOfLastEnd();
    showCycleStatus();
    connect(ui->Memo1, &WrappedTextEdit::editedByPerson, &m_listSaving,
            &ListSavePolicy::personEdited);
    connect(&m_listSaving, &ListSavePolicy::noteChanged, this, &TForm1::showCycleStatus);
}

TForm1::~TForm1()
{
    // The engine may report an aborted load while it is being torn down,
    // after the cycle is gone.
    m_engine->disconnect(this);
}

QWidget *TForm1::makeEngine(EngineChoice choice)
{
    const Engine::Made made = Engine::of(choice).make(this);
    m_engine = made.engine;
    return made.widget;
}

void TForm1::setLoadTimeLimit(std::chrono::milliseconds limit)
{
    m_engine->setLoadTimeLimit(limit);
}

void TForm1::applyStartOptions(const StartOptions &options, QIODevice *standardOutput)
{
    setLoadTimeLimit(options.loadTimeLimit);
    if (options.loopTime)
        ui->Edit2->setText(*options.loopTime);
    if (options.listInterval)
        ui->Edit3->setText(*options.listInterval);
    m_engine->setSoundOn(options.soundOn);
    m_engine->setRestAfter(options.restAfter);
    if (options.loginText)
        setLoginText(*options.loginText);
    if (standardOutput)
        m_loginAndHistory->setHistoryEcho(standardOutput);
}

void TForm1::setLoginText(const QString &text)
{
    m_loginAndHistory->setLoginText(text);
}

const LoginWatch &TForm1::loginWatch() const
{
    return m_loginAndHistory->loginWatch();
}

void TForm1::useHistory(const QString &path, QIODevice *echo)
{
    m_loginAndHistory->useHistory(path, echo);
}

void TForm1::showStatusMenu(QWidget *where, const QPoint &at)
{
    QMenu menu(this);
    m_loginAndHistory->addMenuActions(menu);
    menu.exec(where->mapToGlobal(at));
}

void TForm1::showLoginCheckDialog()
{
    m_loginAndHistory->showLoginCheckDialog();
}

void TForm1::showHistoryWindow()
{
    m_loginAndHistory->showHistoryWindow();
}

void TForm1::FormCreate()
{
    if (const auto text = m_listSaving.load()) {
        ui->Memo1->setText(*text);
        ui->Memo1->document()->setModified(false);
    }
}

bool TForm1::FormClose()
{
    using Asking = ListSavePolicy::Asking;
    return m_listSaving.save(m_mayAsk ? Asking::Person : Asking::Nobody);
}

bool TForm1::askToReplaceListFile(const QString &question)
{
    QMessageBox box(QMessageBox::Question, QCoreApplication::applicationName(), question,
                    QMessageBox::Yes | QMessageBox::No, this);
    box.button(QMessageBox::Yes)->setText(tr("是(&Y)"));
    box.button(QMessageBox::No)->setText(tr("否(&N)"));
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

bool TForm1::closeWithoutAsking()
{
    m_mayAsk = false;
    const bool closed = close();
    m_mayAsk = true;
    return closed;
}

bool TForm1::saveWithoutAsking()
{
    m_mayAsk = false;
    bool kept = false; // the list's edits, where there are any, in the file
    const bool ran = ErrorDisplay::guard([this, &kept] { kept = FormClose(); },
                                         ListSavePolicy::reportFailedSave);
    m_mayAsk = true;
    return ran && kept;
}

void TForm1::changeEvent(QEvent *event)
{
    // Brought back from the taskbar, or chosen: someone looks.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        m_engine->personPresent();
    QWidget::changeEvent(event);
}

void TForm1::closeEvent(QCloseEvent *event)
{
    // A list nobody edited is in its file already: once the user has been
    // shown why it cannot be written (a full disk, a file the user may not
    // write), the next close loses nothing by ending, and stderr says why.
    const bool edited = ui->Memo1->document()->isModified();
    if (!edited && m_uneditedListUnwritable) {
        ErrorDisplay::guard([this] { FormClose(); }, logCurrentException);
        event->accept();
    } else if (m_mayAsk) {
        event->setAccepted(ErrorDisplay::guard([this] { FormClose(); }));
        m_uneditedListUnwritable = !edited && !event->isAccepted();
    } else {
        event->setAccepted(
            ErrorDisplay::guard([this] { FormClose(); }, ListSavePolicy::reportFailedSave));
    }
}

void TForm1::Button1Click()
{
    ErrorDisplay::guard(
        [this] { m_engine->openAddress(ui->Edit1->text(), PageEngine::Opener::Person); });
}

void TForm1::Button2Click()
{
    ErrorDisplay::guard([this] {
        m_cycle.start(ui->Edit2->text(), ui->Edit3->text());
        m_loginAndHistory->restartWatch();
    });
    showCycleStatus();
}

void TForm1::Button3Click()
{
    ErrorDisplay::guard([this] { m_cycle.stop(); });
    showCycleStatus();
}

void TForm1::Timer1Timer()
{
    ErrorDisplay::guard([this] { m_cycle.tick(); });
    showCycleStatus();
}

void TForm1::CWB1DocumentComplete(const LoadOutcome &outcome)
{
    m_lastLoad = outcome;
    ErrorDisplay::guard([this] { m_cycle.pageLoaded(); });
    showCycleStatus();
}

void TForm1::showCycleStatus()
{
    using Phase = RefreshCycle::Phase;
    const bool countingDown =
        m_cycle.phase() == Phase::Waiting || m_cycle.phase() == Phase::HeldForTyping;
    // Only the status line repaints, once a second, and only while a countdown runs.
    if (countingDown && !m_statusCountdown.isActive())
        m_statusCountdown.start();
    else if (!countingDown)
        m_statusCountdown.stop();
    QString text = cycleStatusText(m_cycle, Timer1->remainingTime(), m_lastLoad);
    if (const QString &why = m_listSaving.unsavedAtLastEnd(); !why.isEmpty())
        text = tr("上次退出时列表没有保存（%1）").arg(why) + QStringLiteral("　|　") + text;
    if (const QString &why = m_listSaving.saveFailure(); !why.isEmpty())
        text = tr("列表没有保存（%1）").arg(why) + QStringLiteral("　|　") + text;
    if (ui->statusLine->text() != text)
        ui->statusLine->setText(text);
    // Red while the list is not saved, as a lost login shows.
    const QString look = m_listSaving.saveFailure().isEmpty()
                             ? QString()
                             : QStringLiteral("QLabel { color: #c00000; }");
    if (ui->statusLine->styleSheet() != look)
        ui->statusLine->setStyleSheet(look);
}

int TForm1::listLineCount() const
{
    return ui->Memo1->lineCount();
}

QString TForm1::listLine(int index) const
{
    return ui->Memo1->line(index);
}

void TForm1::openAddress(const QString &address, ListPlace place)
{
    m_engine->openAddress(address, PageEngine::Opener::Program, place);
}

void TForm1::setTimerInterval(quint32 milliseconds)
{
    Timer1->setInterval(milliseconds);
}

void TForm1::setTimerEnabled(bool enabled)
{
    Timer1->setEnabled(enabled);
}
