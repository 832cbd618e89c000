#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <functional>
#include <vector>

#include <QWebEnginePage>

// Ends the renderer of a page that no longer answers. A script that loops for
// ever holds its renderer at a full core for good, Stop included, and the
// engine hands the next pages of the same site to that same renderer, which
// never shows them. Asked to check a page, this asks its renderer for the
// page's text, which only the thread that runs its scripts can give; one that
// does not answer in time is ended, as if it had crashed, and the engine
// starts a fresh one for the next page. A renderer that is only busy answers
// between its tasks and is left alone.
class RendererCheck : public QObject
{
public:
    static constexpr std::chrono::seconds answerTime{1};

    RendererCheck();

    // `then` runs once the page's renderer has answered or has been ended, at
    // once where the page has no renderer. While a check is under way, a
    // further one waits for its outcome.
    void check(QWebEnginePage *page, std::function<void()> then);

private:
    void onNoAnswer();
    void done();

    QTimer m_waitForAnswer;
    QPointer<QWebEnginePage> m_page;
    qint64 m_renderer = 0;
    QUrl m_shown;           // for the report
    quint64 m_question = 0; // which check an answer belongs to
    std::vector<std::function<void()>> m_waiting;
};
