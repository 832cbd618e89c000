#pragma once

#include "RefreshCycle.h"

#include <QWidget>

#include <memory>

class TTimer;
namespace Ui {
class TForm1;
}

// The main window. Its controls come from Unit1.ui; each event goes to the
// handler named after the control and the event, and every handler runs
// inside the error display.
class TForm1 : public QWidget, private RefreshCycle::Host
{
    Q_OBJECT
public:
    explicit TForm1(QWidget *parent = nullptr);
    ~TForm1() override;

    const RefreshCycle &cycle() const { return m_cycle; }

public slots:
    void Button1Click();
    void Button2Click();
    void CWB1DocumentComplete();
    void Button3Click();
    void Timer1Timer();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void FormCreate();
    void FormClose();
    bool mayReplaceUnreadListFile();

    int listLineCount() const override;
    QByteArray listLine(int index) const override;
    void navigate(const QString &address) override;
    void setTimerInterval(quint32 milliseconds) override;
    void setTimerEnabled(bool enabled) override;

    std::unique_ptr<Ui::TForm1> ui;
    TTimer *Timer1;
    RefreshCycle m_cycle;
    QString ListFilePath;
    // The list file was there at start but could not be read: it is not
    // replaced without the user's say.
    bool m_listFileUnread = false;
};
