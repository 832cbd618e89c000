#pragma once

#include <QString>

#include <vector>

class QTextCursor;
class QTextDocument;

// Lines too long for the list box to show. The text layout takes seconds for
// a line of a megabyte, and minutes where the line has no place to break, as
// its time grows with the square of the length; the box would freeze. So the
// box holds such a line as its first shownChars characters and a marker, "…",
// that stands for the rest; the rest is kept here unchanged and takes the
// marker's place wherever the box's text is read whole.
//
// The marker is a character of the document, so the rest goes where the
// line's end goes: text typed or pasted before the marker lands before the
// rest, a line break put in before it takes the rest along to the new line,
// undo and redo bring it back with the text around it, and only deleting the
// marker itself deletes the rest.
class ShortenedLines
{
public:
    // Lines up to this many characters are shown whole. Even without a place
    // to break, the layout takes a few milliseconds for a line this long, and
    // no address comes near it.
    static constexpr qsizetype shownChars = 4096;

    // Whether the document takes `c` as the end of a line.
    static bool endsLine(QChar c)
    {
        const char16_t u = c.unicode();
        return u == u'\n' || u == u'\r' || u == QChar::ParagraphSeparator || u == 0xFDD0 ||
               u == 0xFDD1;
    }

    // Inserts text[from, to) at the cursor in the cursor's character format,
    // each line longer than shownChars as its start and a marker.
    void insert(QTextCursor &cursor, const QString &text, qsizetype from, qsizetype to);

    // Replaces each marker in `text`, the document's characters from
    // `position` on, by the rest it stands for; false when there was none.
    bool expand(QTextDocument *document, int position, QString &text) const;

    void clear() { m_rests.clear(); }

private:
    struct Rest
    {
        QString text; // shared with the text the line came in
        qsizetype from = 0;
        qsizetype size = 0;
    };
    // By the number each marker carries. Kept until the box gets a new text,
    // as undo can bring back a marker deleted long ago.
    std::vector<Rest> m_rests;
};
