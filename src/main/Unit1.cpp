#include "Unit1.h"

#include "CodePage.h"
#include "ErrorDisplay.h"
#include "ListFile.h"
#include "ListFilePath.h"
#include "ListText.h"
#include "TTimer.h"
#include "ui_Unit1.h"

#include <QCloseEvent>
#include <QDir>
#include <QMessageBox>
#include <QPushButton>

TForm1::TForm1(QWidget *parent)
    : QWidget(parent), ui(std::make_unique<Ui::TForm1>()), m_cycle(*this, CodePage::ansi())
{
    ui->setupUi(this);
    Timer1 = new TTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    connect(Timer1, &TTimer::timeout, this, &TForm1::Timer1Timer);
    ui->Edit1->setFocus(Qt::OtherFocusReason);
    ErrorDisplay::guard([this] { FormCreate(); });
}

TForm1::~TForm1()
{
    // The pane may report an aborted load while it is being torn down, after
    // the cycle is gone.
    ui->CWB1->disconnect(this);
}

void TForm1::FormCreate()
{
    ListFilePath = listFilePath(QCoreApplication::applicationFilePath());
    m_listFileUnread = true;
    if (const auto bytes = readListFile(ListFilePath)) {
        ui->Memo1->setText(listTextFromFile(*bytes, CodePage::ansi()));
        ui->Memo1->document()->setModified(false);
    }
    m_listFileUnread = false;
}

void TForm1::FormClose()
{
    if (m_listFileUnread && !mayReplaceUnreadListFile())
        return;
    writeListFile(ListFilePath, listFileBytes(ui->Memo1->text(), CodePage::ansi()));
    m_listFileUnread = false;
}

bool TForm1::mayReplaceUnreadListFile()
{
    if (!ui->Memo1->document()->isModified())
        return false; // nothing of the user's to keep
    QMessageBox box(QMessageBox::Question, QCoreApplication::applicationName(),
                    tr("启动时未能读取列表文件 %1。\n要用现在的列表替换它吗？")
                        .arg(QDir::toNativeSeparators(ListFilePath)),
                    QMessageBox::Yes | QMessageBox::No, this);
    box.button(QMessageBox::Yes)->setText(tr("是(&Y)"));
    box.button(QMessageBox::No)->setText(tr("否(&N)"));
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void TForm1::closeEvent(QCloseEvent *event)
{
    event->setAccepted(ErrorDisplay::guard([this] { FormClose(); }));
}

void TForm1::Button1Click()
{
    ErrorDisplay::guard([this] { ui->CWB1->Navigate(ui->Edit1->text()); });
}

void TForm1::Button2Click()
{
    ErrorDisplay::guard([this] { m_cycle.start(ui->Edit2->text(), ui->Edit3->text()); });
}

void TForm1::Button3Click()
{
    ErrorDisplay::guard([this] { m_cycle.stop(); });
}

void TForm1::Timer1Timer()
{
    ErrorDisplay::guard([this] { m_cycle.tick(); });
}

void TForm1::CWB1DocumentComplete()
{
    ErrorDisplay::guard([this] { m_cycle.pageLoaded(); });
}

int TForm1::listLineCount() const
{
    return ui->Memo1->lineCount();
}

QByteArray TForm1::listLine(int index) const
{
    return ui->Memo1->line(index);
}

void TForm1::navigate(const QString &address)
{
    ui->CWB1->Navigate(address);
}

void TForm1::setTimerInterval(quint32 milliseconds)
{
    Timer1->setInterval(milliseconds);
}

void TForm1::setTimerEnabled(bool enabled)
{
    Timer1->setEnabled(enabled);
}
