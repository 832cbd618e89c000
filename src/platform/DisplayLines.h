#pragma once

#include "platform/AsciiLineWrap.h"

#include <QFont>
#include <QObject>
#include <QString>
#include <QTextOption>
#include <QTimer>

#include <optional>
#include <vector>

class QTextDocument;
class QTextBlock;

// The display lines of a plain-text document: each block (hard line) takes
// as many display lines as it wraps into at the given width, or one where the
// document's text options wrap nothing.
//
// The editor lays out only the blocks in view, so this works out every
// block's line count on its own, with the document's font and text options,
// and keeps it until that block, the width or the font changes. Laying a
// block out is slow and most blocks are addresses of plain ASCII: their
// wrapping is worked out from measured character widths (AsciiLineWrap), and
// only the rest are laid out as the editor lays them out. A block's width on
// one line is kept across a resize, so that after one only the blocks wider
// than the new width need looking at again.
//
// Counts not yet known are worked out in short slices between events, so a
// count asked for a moment after a load, an edit or a resize finds the work
// done; one asked for sooner finishes the rest first.
class DisplayLines : public QObject
{
    Q_OBJECT
public:
    explicit DisplayLines(QTextDocument *document);

    // Width available to the text of a line, in pixels, and the font it is
    // set in; a change of either, or of the document's text options, drops
    // the cached counts it affects.
    void setLineGeometry(qreal width, const QFont &font);

    int count();                  // all display lines of all blocks
    QString text(int lineNumber); // empty for a number outside 0..count()-1

    // True while some block's count is still to be worked out.
    bool hasPendingWork() const { return m_unknown > 0; }

private:
    struct BlockLines
    {
        float width = -1; // on one line, where AsciiLineWrap can tell; -1 = not yet measured
        int lines = 0;    // display lines at m_lineWidth; 0 = not yet known
    };

    void onContentsChange(int position, int charsRemoved, int charsAdded);
    void resetCounts(bool keepWidths);
    void scheduleWork();
    void work(qint64 budgetNs);
    void resolve(int blockNumber, const QTextBlock &block);
    int layOut(const QString &text, int wantedLine, QString *lineText) const;
    void setLines(int blockNumber, int lines);
    int blockOfLine(int lineNumber, int *firstLine);

    QTextDocument *m_document;
    bool m_hasGeometry = false;
    qreal m_lineWidth = 0;
    QFont m_font;
    QTextOption m_options;
    std::optional<AsciiLineWrap> m_asciiWrap; // where the text options wrap as it assumes

    std::vector<BlockLines> m_blocks;
    int m_unknown = 0;      // blocks whose count is not yet known
    int m_firstUnknown = 0; // every block before it is known
    int m_total = 0;        // display lines of the known blocks

    // Fenwick tree of the blocks' line counts, to find the block of a line.
    std::vector<int> m_tree;
    bool m_treeValid = false;

    QTimer m_slices;
};
