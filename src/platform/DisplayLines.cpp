#include "platform/DisplayLines.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <limits>

DisplayLines::DisplayLines(QTextDocument *document)
    : m_document(document), m_blocks(document->blockCount())
{
    connect(document, &QTextDocument::contentsChange, this, &DisplayLines::onContentsChange);
}

void DisplayLines::setLineGeometry(qreal width, const QFont &font)
{
    if (font != m_font) {
        m_font = font;
        m_metrics = QFontMetricsF(font);
        std::fill(m_blocks.begin(), m_blocks.end(), BlockLines());
    }
    if (width != m_lineWidth) {
        m_lineWidth = width;
        for (BlockLines &block : m_blocks)
            block.lines = 0;
    }
}

void DisplayLines::onContentsChange(int position, int /*charsRemoved*/, int charsAdded)
{
    // Blocks [first, lastNew] replace blocks [first, lastOld] of before the change.
    const int first = m_document->findBlock(position).blockNumber();
    const int lastNew = m_document->findBlock(position + charsAdded).blockNumber();
    const int newBlockCount = m_document->blockCount();
    const int lastOld = lastNew - (newBlockCount - static_cast<int>(m_blocks.size()));
    if (first < 0 || lastNew < first || lastOld < first - 1 ||
        lastOld >= static_cast<int>(m_blocks.size())) {
        m_blocks.assign(newBlockCount, BlockLines());
    } else {
        m_blocks.erase(m_blocks.begin() + first, m_blocks.begin() + lastOld + 1);
        m_blocks.insert(m_blocks.begin() + first, lastNew - first + 1, BlockLines());
    }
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

int DisplayLines::linesOf(int blockNumber) const
{
    BlockLines &cached = m_blocks[blockNumber];
    if (cached.lines > 0)
        return cached.lines;
    const QTextBlock block = m_document->findBlockByNumber(blockNumber);
    if (cached.naturalWidth < 0) {
        const QString text = block.text();
        // Tabs stop at positions a plain measurement does not know.
        cached.naturalWidth = text.contains(u'\t') ? std::numeric_limits<qreal>::max()
                                                   : m_metrics.horizontalAdvance(text);
    }
    // Most addresses fit on one line with room to spare, and that needs no
    // layout; the pixel of margin covers rounding.
    if (cached.naturalWidth <= m_lineWidth - 1) {
        cached.lines = 1;
    } else {
        int lines = 0;
        layOut(block, [&lines](int, int) { ++lines; });
        cached.lines = std::max(lines, 1);
    }
    return cached.lines;
}

int DisplayLines::count() const
{
    int total = 0;
    for (int i = 0; i < static_cast<int>(m_blocks.size()); ++i)
        total += linesOf(i);
    return total;
}

QString DisplayLines::text(int lineNumber) const
{
    if (lineNumber < 0)
        return {};
    int first = 0;
    for (int i = 0; i < static_cast<int>(m_blocks.size()); ++i) {
        const int lines = linesOf(i);
        if (lineNumber < first + lines) {
            const QTextBlock block = m_document->findBlockByNumber(i);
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
