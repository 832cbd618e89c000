#include "DisplayLines.h"

#include <QFontMetricsF>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>


DisplayLines::DisplayLines(QTextDocument *document)
    : m_document(document), m_lineCounts(document->blockCount(), 0),
      m_blockCount(document->blockCount())
{
    connect(document, &QTextDocument::contentsChange, this, &DisplayLines::onContentsChange);
}

void DisplayLines::setLineGeometry(qreal width, const QFont &font)
{
    if (width == m_lineWidth && font == m_font)
        return;
    m_lineWidth = width;
    m_font = font;
    std::fill(m_lineCounts.begin(), m_lineCounts.end(), 0);
}

void DisplayLines::onContentsChange(int position, int /*charsRemoved*/, int charsAdded)
{
    // Blocks [first, lastNew] replace blocks [first, lastOld] of before the change.
    const int first = m_document->findBlock(position).blockNumber();
    const int lastNew = m_document->findBlock(position + charsAdded).blockNumber();
    const int newBlockCount = m_document->blockCount();
    const int lastOld = lastNew - (newBlockCount - m_blockCount);
    if (first < 0 || lastNew < first || lastOld < first - 1 ||
        lastOld >= static_cast<int>(m_lineCounts.size())) {
        m_lineCounts.assign(newBlockCount, 0);
    } else {
        m_lineCounts.erase(m_lineCounts.begin() + first, m_lineCounts.begin() + lastOld + 1);
        m_lineCounts.insert(m_lineCounts.begin() + first, lastNew - first + 1, 0);
    }
    m_blockCount = newBlockCount;
}

void DisplayLines::layOut(const QTextBlock &block,
                          const std::function<void(int, int)> &eachLine) const
{
    QTextLayout layout(block.text(), m_font);
    layout.setTextOption(m_document->defaultTextOption());
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(m_lineWidth);
        eachLine(line.textStart(), line.textLength());
    }
    layout.endLayout();
}

int DisplayLines::linesOf(const QTextBlock &block) const
{
    int &cached = m_lineCounts[block.blockNumber()];
    if (cached > 0)
        return cached;
    const QString text = block.text();
    // Most addresses fit on one line with room to spare, and measuring them is
    // far cheaper than a layout; the pixel of margin covers rounding.
    if (!text.contains(u'\t') && QFontMetricsF(m_font).horizontalAdvance(text) <= m_lineWidth - 1) {
        cached = 1;
    } else {
        int lines = 0;
        layOut(block, [&lines](int, int) { ++lines; });
        cached = std::max(lines, 1);
    }
    return cached;
}

int DisplayLines::count() const
{
    int total = 0;
    for (QTextBlock block = m_document->begin(); block.isValid(); block = block.next())
        total += linesOf(block);
    return total;
}

QString DisplayLines::text(int lineNumber) const
{
    if (lineNumber < 0)
        return {};
    int first = 0;
    for (QTextBlock block = m_document->begin(); block.isValid(); block = block.next()) {
        const int lines = linesOf(block);
        if (lineNumber < first + lines) {
            QString result;
            int index = first;
            layOut(block, [&](int start, int length) {
                if (index++ == lineNumber)
                    result = block.text().mid(start, length);
            });
            return result;
        }
        first += lines;
    }
    return {};
}
