#include "platform/widgets/CaptionedGroupBox.h"

#include <QPainter>
#include <QStyle>

namespace {
constexpr int captionInset = 8;
constexpr int captionPadding = 2; // clear space either side of the caption
} // namespace

void CaptionedGroupBox::paintEvent(QPaintEvent *)
{
    // Drawn here rather than by the style: styles place the frame's top below
    // the caption, whatever rectangle they are given.
    QPainter painter(this);
    const QFontMetrics metrics(font());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRoundedRect(
        QRectF(rect().adjusted(0, metrics.height() / 2, 0, 0)).adjusted(0.5, 0.5, -0.5, -0.5), 2,
        2);
    if (title().isEmpty())
        return;
    const QRect caption(captionInset, 0, metrics.horizontalAdvance(title()) + 2 * captionPadding,
                        metrics.height());
    painter.fillRect(caption, palette().window());
    style()->drawItemText(&painter, caption, Qt::AlignCenter | Qt::TextShowMnemonic, palette(),
                          isEnabled(), title(), QPalette::WindowText);
}
