#include "browsing/chromium/Screencast.h"

#include "browsing/chromium/ChromiumSession.h"

#include <QJsonObject>
#include <QPromise>
#include <QThreadPool>

#include <memory>

namespace {

QFuture<QImage> decodeElsewhere(QByteArray base64, qreal scale)
{
    auto promise = std::make_shared<QPromise<QImage>>();
    QFuture<QImage> decoded = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, base64 = std::move(base64), scale] {
        QImage image = QImage::fromData(QByteArray::fromBase64(base64));
        image.setDevicePixelRatio(scale);
        promise->addResult(std::move(image));
        promise->finish();
    });
    return decoded;
}

} // namespace

Screencast::Screencast(QObject *parent) : QObject(parent)
{
    connect(&m_decoding, &QFutureWatcher<QImage>::finished, this, [this] {
        if (m_decoding.future().resultCount() > 0) {
            const QImage image = m_decoding.result();
            if (!image.isNull())
                emit frame(image);
        }
        m_frameToAcknowledge = std::exchange(m_decodingFrame, -1);
        acknowledge();
    });
    m_acknowledgeLater.setSingleShot(true);
    connect(&m_acknowledgeLater, &QTimer::timeout, this, &Screencast::acknowledge);
}

void Screencast::setPage(ChromiumSession *page)
{
    if (page == m_page)
        return;
    if (m_page)
        disconnect(m_page, nullptr, this, nullptr);
    m_page = page;
    m_sending = false;
    m_frameToAcknowledge = m_nextFrame = -1;
    if (m_page)
        connect(m_page, &ChromiumSession::screencastFrame, this, &Screencast::onFrame);
    update();
}

void Screencast::setViewSize(QSize size, qreal scale)
{
    if (size == m_size && scale == m_scale)
        return;
    m_size = size;
    m_scale = scale;
    // Sent afresh at the new size.
    if (std::exchange(m_sending, false) && m_page)
        m_page->send(QStringLiteral("Page.stopScreencast"));
    update();
}

void Screencast::setShown(bool shown)
{
    m_shown = shown;
    update();
}

void Screencast::setResting(bool resting)
{
    m_resting = resting;
    update();
}

void Screencast::update()
{
    if (!m_page)
        return;
    const bool wanted = m_shown && !m_resting && !m_size.isEmpty();
    if (wanted == m_sending)
        return;
    m_sending = wanted;
    if (!wanted) {
        m_page->send(QStringLiteral("Page.stopScreencast"));
        return;
    }
    m_page->send(QStringLiteral("Emulation.setDeviceMetricsOverride"),
                 {{QStringLiteral("width"), m_size.width()},
                  {QStringLiteral("height"), m_size.height()},
                  {QStringLiteral("deviceScaleFactor"), m_scale},
                  {QStringLiteral("mobile"), false}});
    m_page->send(QStringLiteral("Page.startScreencast"),
                 {{QStringLiteral("format"), QStringLiteral("jpeg")},
                  {QStringLiteral("quality"), quality},
                  {QStringLiteral("maxWidth"), qRound(m_size.width() * m_scale)},
                  {QStringLiteral("maxHeight"), qRound(m_size.height() * m_scale)}});
}

void Screencast::onFrame(const QJsonObject &params)
{
    const int frameId = params.value("sessionId").toInt(-1);
    const QByteArray data = params.value("data").toString().toLatin1();
    if (m_decodingFrame < 0 && m_frameToAcknowledge < 0) {
        decode(frameId, data);
        return;
    }
    // Only the newest of those that come meanwhile is shown.
    if (m_nextFrame >= 0)
        sendAcknowledgement(m_nextFrame);
    m_nextFrame = frameId;
    m_nextData = data;
}

void Screencast::decode(int frameId, const QByteArray &data)
{
    m_decodingFrame = frameId;
    m_decoding.setFuture(decodeElsewhere(data, m_scale));
}

void Screencast::acknowledge()
{
    if (m_frameToAcknowledge < 0 || !m_page)
        return;
    const auto since = std::chrono::milliseconds(
        m_sinceAcknowledged.isValid() ? m_sinceAcknowledged.elapsed() : frameInterval.count());
    if (since < frameInterval) {
        m_acknowledgeLater.start(frameInterval - since);
        return;
    }
    sendAcknowledgement(std::exchange(m_frameToAcknowledge, -1));
    m_sinceAcknowledged.start();
    if (m_nextFrame >= 0)
        decode(std::exchange(m_nextFrame, -1), std::exchange(m_nextData, {}));
}

void Screencast::sendAcknowledgement(int frameId)
{
    if (m_page)
        m_page->send(QStringLiteral("Page.screencastFrameAck"),
                     {{QStringLiteral("sessionId"), frameId}});
}
