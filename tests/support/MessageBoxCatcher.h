#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

// Answers the message boxes the program brings up, so a test never blocks on
// one, and keeps what each showed.
class MessageBoxCatcher : public QObject
{
public:
    struct Seen
    {
        QString title;
        QString text;
        QMessageBox::Icon icon;
        QMessageBox::StandardButtons buttons;
        QStringList buttonTexts;
        const QWidget *parent;
    };

    // Answers each box with `answer`, `answerAfterMs` after it came up.
    explicit MessageBoxCatcher(QMessageBox::StandardButton answer = QMessageBox::Ok,
                               int answerAfterMs = 0)
        : m_answer(answer)
    {
        connect(&m_poll, &QTimer::timeout, this, [this, answerAfterMs] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || box->property("answered").toBool())
                return;
            box->setProperty("answered", true);
            QStringList buttonTexts;
            for (const QAbstractButton *button : box->buttons())
                buttonTexts << button->text();
            seen.append({box->windowTitle(), box->text(), box->icon(), box->standardButtons(),
                         buttonTexts, box->parentWidget()});
            QTimer::singleShot(answerAfterMs, box, [this, box] {
                box->button(m_answer) ? box->button(m_answer)->click() : box->reject();
            });
        });
        m_poll.start(20);
    }

    QList<Seen> seen;

private:
    QMessageBox::StandardButton m_answer;
    QTimer m_poll;
};
