#pragma once

#include <QElapsedTimer>
#include <QFutureWatcher>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QTimer>

#include <chrono>

class ChromiumSession;

// What the page shows, as Chromium draws it headless: frames it sends while
// the page changes (Page.startScreencast), each acknowledged once decoded,
// so that a page that animates sends no faster than they are shown, and at
// most one a frameInterval. The page is drawn at the view's size and the
// screen's scale. Frames come only while they are wanted: the view shown and
// not minimised, the page not resting. Decoding is done off the window's
// thread, which a frame must never hold up.
class Screencast : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds frameInterval{33};
    // JPEG at this quality: the text is as sharp as Chromium draws it at
    // the screen's scale, at a tenth of a PNG's bytes and encoding time.
    static constexpr int quality = 92;

    explicit Screencast(QObject *parent = nullptr);

    // The page whose frames are shown; null for none.
    void setPage(ChromiumSession *page);
    // The view's size in its own pixels, and the screen's scale.
    void setViewSize(QSize size, qreal scale);
    void setShown(bool shown);
    void setResting(bool resting);
    bool sending() const { return m_sending; }

signals:
    // In device pixels, with the scale it was drawn at as its device pixel ratio.
    void frame(const QImage &image);

private:
    void update();
    void onFrame(const QJsonObject &params);
    void decode(int frameId, const QByteArray &data);
    void acknowledge();
    void sendAcknowledgement(int frameId);

    QPointer<ChromiumSession> m_page;
    QSize m_size;
    qreal m_scale = 1;
    bool m_shown = false;
    bool m_resting = false;
    bool m_sending = false;
    QFutureWatcher<QImage> m_decoding;
    int m_decodingFrame = -1;
    int m_frameToAcknowledge = -1; // decoded and shown
    int m_nextFrame = -1;          // come while one was decoded
    QByteArray m_nextData;
    QElapsedTimer m_sinceAcknowledged;
    QTimer m_acknowledgeLater;
};
