#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QObject>
#include <QString>

#include <functional>
#include <vector>

class QTextDocument;
class QTextBlock;

// The display lines of a word-wrapped plain-text document: each block (hard
// line) takes as many display lines as it wraps into at the given width.
//
// The editor lays out only the blocks in view, so this lays blocks out on its
// own, with the document's font and text options. It keeps each block's line
// count until that block, the width or the font changes, and each block's
// unwrapped width until the block or the font changes: after a small edit
// only the edited blocks are measured again, and after a resize only the
// blocks wider than the new width are laid out again.
class DisplayLines : public QObject
{
    Q_OBJECT
public:
    explicit DisplayLines(QTextDocument *document);

    // Width available to the text of a line, in pixels, and the font it is
    // set in; a change of either drops every cached count.
    void setLineGeometry(qreal width, const QFont &font);

    int count() const;                  // all display lines of all blocks
    QString text(int lineNumber) const; // empty for a number outside 0..count()-1

private:
    void onContentsChange(int position, int charsRemoved, int charsAdded);
    int linesOf(int blockNumber) const;
    void layOut(const QTextBlock &block, const std::function<void(int, int)> &eachLine) const;

    QTextDocument *m_document;
    qreal m_lineWidth = 0;
    QFont m_font;
    QFontMetricsF m_metrics{m_font};
    struct BlockLines
    {
        qreal naturalWidth = -1; // unwrapped width; -1 = not yet measured
        int lines = 0;           // display lines at m_lineWidth; 0 = not yet known
    };
    mutable std::vector<BlockLines> m_blocks;
};
