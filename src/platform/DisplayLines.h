#pragma once

#include <QFont>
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
// own, with the document's font and text options, and keeps each block's line
// count until that block changes or the width or font does. Counting a long
// list after a small edit therefore lays out only the edited blocks.
class DisplayLines : public QObject
{
    Q_OBJECT
public:
    explicit DisplayLines(QTextDocument *document);

    // Width available to the text of a line, in pixels, and the font it is
    // set in; a change of either drops every cached count.
    void setLineGeometry(qreal width, const QFont &font);

    int count() const;                 // all display lines of all blocks
    QString text(int lineNumber) const; // empty for a number outside 0..count()-1

private:
    void onContentsChange(int position, int charsRemoved, int charsAdded);
    int linesOf(const QTextBlock &block) const;
    void layOut(const QTextBlock &block, const std::function<void(int, int)> &eachLine) const;

    QTextDocument *m_document;
    qreal m_lineWidth = 0;
    QFont m_font;
    mutable std::vector<int> m_lineCounts; // per block; 0 = not yet laid out
    int m_blockCount;
};
