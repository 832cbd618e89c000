#include "platform/DisplayLines.h"

#include <QElapsedTimer>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <limits>

namespace {

// Short enough that typing and painting never wait noticeably behind it.
constexpr qint64 sliceNs = 10'000'000;

// Whether two sets of text options wrap every block alike.
bool wrapsAlike(const QTextOption &a, const QTextOption &b)
{
    return a.wrapMode() == b.wrapMode() && a.textDirection() == b.textDirection() &&
           a.flags() == b.flags() && a.useDesignMetrics() == b.useDesignMetrics() &&
           a.tabStopDistance() == b.tabStopDistance();
}

} // namespace

DisplayLines::DisplayLines(QTextDocument *document)
    : m_document(document), m_blocks(document->blockCount()), m_unknown(document->blockCount())
{
    m_slices.setSingleShot(true);
    connect(&m_slices, &QTimer::timeout, this, [this] {
        work(sliceNs);
        scheduleWork();
    });
    connect(document, &QTextDocument::contentsChange, this, &DisplayLines::onContentsChange);
}

void DisplayLines::setLineGeometry(qreal width, const QFont &font)
{
    const QTextOption options = m_document->defaultTextOption();
    const bool shapingChanged = !m_hasGeometry || font != m_font || !wrapsAlike(options, m_options);
    if (!shapingChanged && width == m_lineWidth)
        return;
    m_hasGeometry = true;
    m_lineWidth = width;
    if (shapingChanged) {
        m_font = font;
        m_options = options;
        if (options.wrapMode() == QTextOption::WrapAtWordBoundaryOrAnywhere &&
            options.textDirection() != Qt::RightToLeft && !options.useDesignMetrics())
            m_asciiWrap.emplace(font);
        else
            m_asciiWrap.reset();
    }
    resetCounts(!shapingChanged);
    scheduleWork();
}

void DisplayLines::resetCounts(bool keepWidths)
{
    m_total = 0;
    m_unknown = 0;
    const bool noWrap = m_options.wrapMode() == QTextOption::NoWrap;
    for (BlockLines &block : m_blocks) {
        if (!keepWidths)
            block.width = -1;
        block.lines =
            noWrap || (block.width >= 0 && AsciiLineWrap::surelyFits(block.width, m_lineWidth)) ? 1
                                                                                                : 0;
        m_total += block.lines;
        m_unknown += block.lines == 0;
    }
    m_firstUnknown = 0;
    m_treeValid = false;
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
        resetCounts(true);
    } else {
        for (int i = first; i <= lastOld; ++i) {
            m_total -= m_blocks[i].lines;
            m_unknown -= m_blocks[i].lines == 0;
        }
        m_blocks.erase(m_blocks.begin() + first, m_blocks.begin() + lastOld + 1);
        m_blocks.insert(m_blocks.begin() + first, lastNew - first + 1, BlockLines());
        m_unknown += lastNew - first + 1;
        m_firstUnknown = std::min(m_firstUnknown, first);
        m_treeValid = false;
    }
    scheduleWork();
}

void DisplayLines::scheduleWork()
{
    if (m_hasGeometry && m_unknown > 0 && !m_slices.isActive())
        m_slices.start(0);
}

void DisplayLines::work(qint64 budgetNs)
{
    QElapsedTimer clock;
    clock.start();
    QTextBlock block;
    int blockIndex = -2; // number of `block`
    const int blockCount = static_cast<int>(m_blocks.size());
    int i = m_firstUnknown;
    for (; i < blockCount && m_unknown > 0; ++i) {
        if (m_blocks[i].lines > 0)
            continue;
        block = blockIndex == i - 1 ? block.next() : m_document->findBlockByNumber(i);
        blockIndex = i;
        resolve(i, block);
        if (budgetNs >= 0 && clock.nsecsElapsed() > budgetNs) {
            ++i;
            break;
        }
    }
    m_firstUnknown = m_unknown > 0 ? i : blockCount;
}

void DisplayLines::resolve(int blockNumber, const QTextBlock &block)
{
    if (m_options.wrapMode() == QTextOption::NoWrap) {
        setLines(blockNumber, 1);
        return;
    }
    BlockLines &cached = m_blocks[blockNumber];
    QString text;
    if (cached.width < 0) {
        text = block.text();
        cached.width =
            m_asciiWrap ? m_asciiWrap->width(text) : std::numeric_limits<float>::infinity();
    }
    if (AsciiLineWrap::surelyFits(cached.width, m_lineWidth)) {
        setLines(blockNumber, 1);
        return;
    }
    if (text.isNull())
        text = block.text();
    int lines = m_asciiWrap ? m_asciiWrap->lineCount(text, m_lineWidth) : 0;
    if (lines == 0)
        lines = layOut(text, -1, nullptr);
    setLines(blockNumber, lines);
}

int DisplayLines::layOut(const QString &text, int wantedLine, QString *lineText) const
{
    QTextLayout layout(text, m_font);
    layout.setTextOption(m_options);
    layout.beginLayout();
    int lines = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(m_lineWidth);
        if (lines++ == wantedLine && lineText)
            *lineText = text.mid(line.textStart(), line.textLength());
    }
    layout.endLayout();
    return std::max(lines, 1);
}

void DisplayLines::setLines(int blockNumber, int lines)
{
    const int change = lines - m_blocks[blockNumber].lines;
    m_unknown -= m_blocks[blockNumber].lines == 0;
    m_blocks[blockNumber].lines = lines;
    m_total += change;
    if (m_treeValid)
        for (int i = blockNumber; i < static_cast<int>(m_tree.size()); i |= i + 1)
            m_tree[i] += change;
}

int DisplayLines::count()
{
    work(-1);
    return m_total;
}

int DisplayLines::blockOfLine(int lineNumber, int *firstLine)
{
    const int blockCount = static_cast<int>(m_blocks.size());
    if (!m_treeValid) {
        m_tree.resize(blockCount);
        for (int i = 0; i < blockCount; ++i)
            m_tree[i] = m_blocks[i].lines;
        for (int i = 0; i < blockCount; ++i)
            if (const int parent = i | (i + 1); parent < blockCount)
                m_tree[parent] += m_tree[i];
        m_treeValid = true;
    }
    // The last block whose lines before it number at most lineNumber.
    int block = 0; // blocks [0, block) hold `before` lines
    int before = 0;
    int step = 1;
    while (step * 2 <= blockCount)
        step *= 2;
    for (; step > 0; step /= 2) {
        if (block + step <= blockCount && before + m_tree[block + step - 1] <= lineNumber) {
            before += m_tree[block + step - 1];
            block += step;
        }
    }
    *firstLine = before;
    return block;
}

QString DisplayLines::text(int lineNumber)
{
    if (lineNumber < 0 || lineNumber >= count())
        return {};
    int firstLine = 0;
    const int blockNumber = blockOfLine(lineNumber, &firstLine);
    const QString text = m_document->findBlockByNumber(blockNumber).text();
    if (m_blocks[blockNumber].lines == 1)
        return text;
    QString line;
    layOut(text, lineNumber - firstLine, &line);
    return line;
}
