#pragma once

#include <QApplication>
#include <QDialog>
#include <QStringList>
#include <QTimer>
#include <QWidget>

// Notes every window that comes up besides the main window, by its class and
// title, and closes it at once, so that a run goes on and can tell afterwards
// what a page brought up.
class StrayWindows : public QObject
{
public:
    explicit StrayWindows(const QWidget *mainWindow) : m_main(mainWindow)
    {
        connect(&m_poll, &QTimer::timeout, this, [this] {
            for (QWidget *window : QApplication::topLevelWidgets()) {
                if (window == m_main || !window->isVisible())
                    continue;
                seen << QStringLiteral("%1 \"%2\"")
                            .arg(window->metaObject()->className(), window->windowTitle());
                if (auto *dialog = qobject_cast<QDialog *>(window))
                    dialog->reject();
                else
                    window->close();
            }
        });
        m_poll.start(20);
    }

    QStringList seen;

private:
    const QWidget *m_main;
    QTimer m_poll;
};
