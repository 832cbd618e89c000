/*
 * Checks a wrapping text box that takes in long texts between events and shows very long lines
 * shortened, while text() still gives them whole. The tests set a text on a shown box, change its
 * size, font or content, and compare lineCount() and line() with what the document's own layout
 * yields. Some look at the box while work is pending, others call settle() first, and several do
 * both, since the answers must be the same either way. For shortened lines the document and text()
 * differ on purpose, so each is checked on its own.
 */
#include "platform/widgets/WrappedTextEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QPlainTextDocumentLayout>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>

namespace {

// The display lines as the editor itself wraps them, block by block.
QStringList editorDisplayLines(WrappedTextEdit &memo)
{
    // The layout class QPlainTextEdit requires of its document; it wraps each block separately.
    auto *layout = qobject_cast<QPlainTextDocumentLayout *>(memo.document()->documentLayout());
    QStringList lines;
    for (QTextBlock block = memo.document()->begin(); block.isValid(); block = block.next()) {
        // Blocks are laid out on demand, so one that has not been shown yet may have no lines
        // until this call.
        layout->ensureBlockLayout(block);
        for (int i = 0; i < block.layout()->lineCount(); ++i) {
            const QTextLine line = block.layout()->lineAt(i);
            lines << block.text().mid(line.textStart(), line.textLength());
        }
    }
    // An empty last block is only what follows the final line break, not a display line. "a\n\n"
    // has three blocks and counts as 2 lines; an empty text has one block and counts as 0.
    if (memo.document()->lastBlock().text().isEmpty())
        lines.removeLast();
    return lines;
}

// Needs a text with at least one display line, because the last one is read at the end. A failed
// comparison returns from this helper only, so the calling test runs on, already marked as failed.
void compareWithEditor(WrappedTextEdit &memo)
{
    const QStringList expected = editorDisplayLines(memo);
    QCOMPARE(memo.lineCount(), expected.size());
    // About 300 samples spread over the list: 21,000 lines are checked at every 70th. Below 600
    // lines the step is 1 and each line is compared.
    for (int i = 0; i < expected.size(); i += std::max<qsizetype>(1, expected.size() / 300))
        QCOMPARE(memo.line(i), expected[i]);
    // The step may jump over the last line, so it gets a check of its own.
    QCOMPARE(memo.line(expected.size() - 1), expected.last());
}

QString longList(int lines)
{
    QStringList list;
    for (int i = 0; i < lines; ++i) {
        QString address = QStringLiteral("http://bbs.example.com/thread-%1-1-1.html").arg(i);
        // Entries 7, 107, 207 and so on. The letter varies with the entry, "h" for 7 and "d" for
        // 107, so that neighbouring long lines cannot be mistaken for each other.
        if (i % 100 == 7) // some addresses far wider than the box
            address += QStringLiteral("?x=") + QString(150, QChar(u'a' + i % 26)) +
                       QStringLiteral("&论坛=中文");
        list << address;
    }
    return list.join(u'\n');
}

// Addresses run together into one line of `size` characters.
QString hugeLine(qsizetype size)
{
    QString line;
    // The running number makes one stretch of the line differ from the next; a piece lost or put
    // back in the wrong place shows up in a comparison.
    for (int i = 0; line.size() < size; ++i)
        line += QStringLiteral("http://bbs.example.com/forum.php?mod=viewthread&tid=%1").arg(i);
    // The last address usually runs past the size, and callers rely on the exact length.
    line.truncate(size);
    return line;
}

int longestBlock(const QTextDocument &document)
{
    int longest = 0;
    // A block's length includes its separator, hence the 1 taken off.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        longest = std::max(longest, block.length() - 1);
    return longest;
}

// Runs the event loop until the box has nothing left to work out.
void settle(WrappedTextEdit &memo)
{
    QTRY_VERIFY_WITH_TIMEOUT(!memo.hasPendingWork(), 20000);
}

} // namespace

// Each test builds its own box. The clipboard is shared between them, so a test that pastes or
// reads it fills it first.
class TestWrappedTextEdit : public QObject
{
    Q_OBJECT
private slots:
    void countsShortLists_data();
    void countsShortLists();
    void longListMatchesTheEditorsOwnWrapping();
    void followsResizeAndEdits();
    void longLineIsHandedBackWhole();
    void linesNearTheWidthMatchTheEditor_data();
    void linesNearTheWidthMatchTheEditor();
    void followsLayoutChange_data();
    void followsLayoutChange();
    void editsWhileWorkingOutBetweenEvents();
    void longTextComesBackAsSet_data();
    void longTextComesBackAsSet();
    void typingWhileTakingInKeepsTheWholeText();
    void textSetOtherwiseReplacesTheOneBeingTakenIn();
    void inputHoldsNoNulAndBreaksLinesOnlyWithLineFeed_data();
    void inputHoldsNoNulAndBreaksLinesOnlyWithLineFeed();
    void hugeLineIsShownShortenedAndComesBackWhole_data();
    void hugeLineIsShownShortenedAndComesBackWhole();
    void editsKeepTheRestOfAShortenedLine_data();
    void editsKeepTheRestOfAShortenedLine();
    void copyAndPasteCarryTheWholeLine();
    void onlyAPersonsEditsAreEdits_data();
    void onlyAPersonsEditsAreEdits();
};

void TestWrappedTextEdit::countsShortLists_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("count");
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("one line") << "http://a.example/" << 1;
    QTest::newRow("line break after the last line") << "http://a.example/\nhttp://b.example/\n"
                                                    << 2;
    QTest::newRow("no line break after the last line")
        << "http://a.example/\nhttp://b.example/" << 2;
    QTest::newRow("blank lines at the end count but one") << "a\n\n" << 2;
}

void TestWrappedTextEdit::countsShortLists()
{
    QFETCH(QString, text);
    WrappedTextEdit memo;
    memo.resize(473, 73);
    memo.show();
    memo.setText(text);
    QTEST(memo.lineCount(), "count");
    // Valid indexes run from 0 to lineCount() - 1. In the empty row even line(0) is past the end.
    QCOMPARE(memo.line(memo.lineCount()), QString()); // at the end: empty text
    QCOMPARE(memo.line(-1), QString());
}

void TestWrappedTextEdit::longListMatchesTheEditorsOwnWrapping()
{
    WrappedTextEdit memo;
    memo.resize(473, 73);
    memo.show();
    memo.setText(longList(20000));
    // The list has 20,000 entries, so a higher count shows that some did wrap. There is no
    // settle() before it: the count must be complete as soon as it is asked for.
    QVERIFY(memo.lineCount() > 20000);
    compareWithEditor(memo);
}

void TestWrappedTextEdit::followsResizeAndEdits()
{
    WrappedTextEdit memo;
    memo.resize(473, 73);
    memo.show();
    memo.setText(longList(3000));
    const int before = memo.lineCount();

    memo.resize(250, 73);
    QApplication::processEvents();
    QVERIFY(memo.lineCount() > before);
    compareWithEditor(memo);

    QTextCursor cursor(memo.document()->findBlockByNumber(1500));
    cursor.insertText(QString(400, u'w') + u'\n');
    compareWithEditor(memo);
    cursor.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor, 40);
    cursor.removeSelectedText();
    compareWithEditor(memo);
}

void TestWrappedTextEdit::longLineIsHandedBackWhole()
{
    WrappedTextEdit memo;
    memo.resize(200000, 73);
    memo.show();
    // 4,000 characters, fewer than the 4,096 up to which a line is shown whole; the very wide box
    // keeps them on one display line.
    const QString text = QString(3000, u'a') + QString(1000, QChar(0x7F51));
    memo.setText(text);
    QCOMPARE(memo.lineCount(), 1);
    QCOMPARE(memo.line(0), text); // what the list's entries may hold is the cycle's business
}

void TestWrappedTextEdit::linesNearTheWidthMatchTheEditor_data()
{
    QTest::addColumn<QString>("piece");
    QTest::newRow("plain ASCII") << "abcdefghij";
    QTest::newRow("narrow ASCII") << "il1.";
    QTest::newRow("kerning pairs") << "AVAWTo";
    QTest::newRow("address with breaks") << "a/b?c=d&e-f.";
    QTest::newRow("spaces") << "ab cd ";
    QTest::newRow("tab") << "ab\tc";
    QTest::newRow("CJK") << "论坛帖子";
    QTest::newRow("mixed scripts") << QStringLiteral("ab论ق");
    QTest::newRow("Arabic") << QStringLiteral("مرحبا ");
    QTest::newRow("combining marks") << QStringLiteral("e\u0301a\u0308");
    QTest::newRow("outside the BMP") << QStringLiteral("a\U0001F600");
    QTest::newRow("non-breaking space") << QStringLiteral("ab\u00A0");
    QTest::newRow("control character") << QStringLiteral("ab\u0001");
}

void TestWrappedTextEdit::linesNearTheWidthMatchTheEditor()
{
    QFETCH(QString, piece);
    WrappedTextEdit memo;
    memo.resize(200, 73);
    memo.show();
    // Lines one character apart, at widths a pixel apart: some lines end
    // within a pixel either side of the box's width.
    const QString run = piece.repeated(30);
    QStringList lines;
    // Prefixes of 1 to at most 99 UTF-16 units; a piece of three units gives 90. They may end
    // anywhere: for the piece outside the BMP, the first two units stop halfway through a
    // surrogate pair.
    for (int n = 1; n <= run.size() && n < 100; ++n)
        lines << run.left(n);
    memo.setText(lines.join(u'\n'));
    for (int width = 195; width <= 205; ++width) {
        memo.resize(width, 73);
        QApplication::processEvents();
        compareWithEditor(memo);
    }
}

void TestWrappedTextEdit::followsLayoutChange_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("moreLines"); // else only other ones
    QTest::newRow("font twice as large") << "font" << true;
    QTest::newRow("wrap anywhere") << "wrap mode" << false;
}

void TestWrappedTextEdit::followsLayoutChange()
{
    QFETCH(QString, change);
    QFETCH(bool, moreLines);
    WrappedTextEdit memo;
    memo.resize(473, 73);
    memo.show();
    memo.setText(longList(3000));
    const int before = memo.lineCount();
    if (change == u"font") {
        QFont font = memo.font();
        font.setPointSize(font.pointSize() * 2);
        memo.setFont(font);
    } else {
        // Breaking anywhere fills lines up to the edge, which may lower the count as well as raise
        // it. Hence the test only asks for a different one.
        memo.setWordWrapMode(QTextOption::WrapAnywhere);
    }
    QApplication::processEvents();
    if (moreLines)
        QVERIFY(memo.lineCount() > before);
    else
        QVERIFY(memo.lineCount() != before);
    compareWithEditor(memo);
}

void TestWrappedTextEdit::editsWhileWorkingOutBetweenEvents()
{
    WrappedTextEdit memo;
    memo.resize(473, 73);
    memo.show();
    memo.setText(longList(20000));
    QApplication::processEvents(); // a few slices of the work, not all of it
    // Makes sure the edits and the resize below really fall into unfinished work; otherwise this
    // would repeat followsResizeAndEdits().
    QVERIFY(memo.hasPendingWork());
    QTextCursor cursor(memo.document()->findBlockByNumber(100));
    cursor.insertText(QString(300, u'w') + u'\n');
    memo.resize(300, 73);
    QApplication::processEvents();
    cursor.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor, 50);
    cursor.removeSelectedText();
    settle(memo);
    compareWithEditor(memo);
    // The raw text separates blocks with U+2029, which is turned into line feeds here. No line of
    // this list is long enough to be shortened, so the document must equal text().
    QCOMPARE(memo.text(), memo.document()->toRawText().replace(QChar::ParagraphSeparator, u'\n'));
}

void TestWrappedTextEdit::longTextComesBackAsSet_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown"); // as the box holds it
    const QString list = longList(20000);
    QTest::newRow("long list") << list << list;
    QTest::newRow("with a line break after the last line") << list + u'\n' << list + u'\n';
    // Blank lines, a no-break space, a line separator and half a surrogate pair, placed between
    // two long lists. All must survive setText() unchanged; pasting, by contrast, turns a line
    // separator into a line feed.
    const QString odd = QStringLiteral("\n\n\u00A0\u2028") + QChar(0xDC80) + QStringLiteral("x\n");
    QTest::newRow("with blank lines and odd characters") << list + odd + list << list + odd + list;
    QString crlf = list;
    crlf.replace(u'\n', QStringLiteral("\r\n"));
    QTest::newRow("CR LF breaks") << crlf << list;
}

void TestWrappedTextEdit::longTextComesBackAsSet()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    WrappedTextEdit memo;
    memo.resize(473, 73);
    memo.show();
    memo.setText(text);
    // Asked before and after settle(): the caller must get the whole text even while part of it is
    // still waiting.
    QCOMPARE(memo.text(), shown);
    settle(memo);
    QCOMPARE(memo.text(), shown);
    // toPlainText() would turn no-break spaces into ordinary ones and so hide a difference.
    QCOMPARE(memo.document()->toRawText().replace(QChar::ParagraphSeparator, u'\n'), shown);
    // Taking the text in piece by piece must leave no traces: no modified flag, no undo or redo
    // steps, and the cursor still at the start.
    QVERIFY(!memo.document()->isModified());
    QVERIFY(!memo.document()->isUndoAvailable());
    QVERIFY(!memo.document()->isRedoAvailable());
    QCOMPARE(memo.textCursor().position(), 0);
    compareWithEditor(memo);
}

void TestWrappedTextEdit::typingWhileTakingInKeepsTheWholeText()
{
    WrappedTextEdit memo;
    memo.resize(473, 73);
    memo.show();
    const QString list = longList(20000);
    memo.setText(list);
    QVERIFY(memo.hasPendingWork());
    // Has to reach the end of the whole text, not of the part taken in so far, or "xy" would land
    // in the middle of the list.
    QTest::keyClick(&memo, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(&memo, "xy");
    QCOMPARE(memo.text(), list + "xy");
    QVERIFY(memo.document()->isModified());
    // One undo takes back both characters. No step may remain after it, since a further undo could
    // then remove part of the text that was set.
    memo.undo();
    QCOMPARE(memo.text(), list);
    QVERIFY(!memo.document()->isUndoAvailable());
}

void TestWrappedTextEdit::textSetOtherwiseReplacesTheOneBeingTakenIn()
{
    WrappedTextEdit memo;
    memo.resize(473, 73);
    memo.show();
    memo.setText(longList(20000));
    // Replaces the text while the long one is still coming in; settle() then gives any leftover
    // piece the chance to turn up, and none may.
    memo.setPlainText("http://a.example/");
    settle(memo);
    QCOMPARE(memo.text(), QStringLiteral("http://a.example/"));
    QCOMPARE(memo.lineCount(), 1);
}

void TestWrappedTextEdit::inputHoldsNoNulAndBreaksLinesOnlyWithLineFeed_data()
{
    // Text pasted in (empty: typed "a", Shift+Enter, "b"), and the box's text
    // and display lines after it.
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("lines");
    QTest::newRow("pasted NUL") << QStringLiteral("http://a.example/") + QChar::Null + u'x'
                                << QStringLiteral("http://a.example/x") << 1;
    QTest::newRow("pasted line separator") << QStringLiteral("a\u2028b") << "a\nb" << 2;
    QTest::newRow("Shift+Enter") << QString() << "a\nb" << 2;
}

void TestWrappedTextEdit::inputHoldsNoNulAndBreaksLinesOnlyWithLineFeed()
{
    QFETCH(QString, pasted);
    WrappedTextEdit memo;
    memo.resize(473, 73);
    memo.show();
    if (pasted.isEmpty()) {
        QTest::keyClick(&memo, Qt::Key_A);
        // QPlainTextEdit answers this key with a line separator inside the block, which text()
        // must give back as a line feed.
        QTest::keyClick(&memo, Qt::Key_Return, Qt::ShiftModifier);
        QTest::keyClick(&memo, Qt::Key_B);
    } else {
        QGuiApplication::clipboard()->setText(pasted);
        memo.paste();
    }
    QTEST(memo.text(), "text");
    QTEST(memo.lineCount(), "lines");
}

void TestWrappedTextEdit::hugeLineIsShownShortenedAndComesBackWhole_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown"); // as text() gives it back
    QTest::addColumn<int>("longestShown");
    const QString huge = hugeLine(100000);
    // Shown as 4,096 characters and a marker of one, so 4,097.
    QTest::newRow("alone") << huge << huge << 4097;
    const QString list =
        QStringLiteral("http://a.example/\n") + huge + QStringLiteral("\nhttp://b/\n");
    QTest::newRow("among short lines") << list << list << 4097;
    QTest::newRow("two, taken in between events")
        << longList(3000) + u'\n' + huge + u'\n' + huge
        << longList(3000) + u'\n' + huge + u'\n' + huge << 4097;
    QString crlf = list;
    crlf.replace(u'\n', QStringLiteral("\r\n"));
    QTest::newRow("CR LF breaks") << crlf << list << 4097;
    // The pair takes up positions 4095 and 4096, so a cut after 4,096 characters would split it.
    // The cut moves one back: 4,095 characters and the marker make 4,096.
    const QString pair = QString(4095, u'a') + QStringLiteral("\U0001F600") + huge;
    QTest::newRow("not cut inside a surrogate pair") << pair << pair << 4096;
    // The limit is inclusive: at exactly 4,096 characters nothing is cut and no marker is added.
    QTest::newRow("4,096 characters shown whole") << huge.left(4096) << huge.left(4096) << 4096;
}

void TestWrappedTextEdit::hugeLineIsShownShortenedAndComesBackWhole()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    WrappedTextEdit memo;
    memo.resize(473, 73);
    memo.show();
    memo.setText(text);
    QCOMPARE(memo.text(), shown);
    settle(memo);
    // The document holds the shortened line while text() below still has all of it.
    QTEST(longestBlock(*memo.document()), "longestShown");
    QCOMPARE(memo.text(), shown);
    QVERIFY(!memo.document()->isModified());
    compareWithEditor(memo);
}

void TestWrappedTextEdit::editsKeepTheRestOfAShortenedLine_data()
{
    // Each edit is made at a position of the huge line as the box shows it:
    // its first 4,096 characters, then the marker that stands for the rest.
    // The line before it ends in a "…" of its own.
    QTest::addColumn<int>("at");
    QTest::addColumn<int>("key"); // pressed before `typed`, if any
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected"); // text() after the edit
    const QString huge = hugeLine(100000);
    const auto list = [](const QString &line) {
        return QStringLiteral("http://a/…\n") + line + QStringLiteral("\nhttp://b/");
    };
    // Up to 4096 a position in the box is also the position in the whole line. Past the marker it
    // is not: 4097 in the box stands for the end of all 100,000 characters.
    const auto inserted = [&](qsizetype at, const QString &added) {
        return list(QString(huge).insert(at, added));
    };
    QTest::newRow("typed in the shown part") << 10 << 0 << "xy" << inserted(10, "xy");
    QTest::newRow("typed before the marker") << 4096 << 0 << "xy" << inserted(4096, "xy");
    QTest::newRow("typed after the marker") << 4097 << 0 << "xy" << list(huge + "xy");
    // The break falls between the shown part and the rest, so the rest moves to the new line,
    // after "xy".
    QTest::newRow("line break before the marker")
        << 4096 << int(Qt::Key_Return) << "xy" << inserted(4096, "\nxy");
    QTest::newRow("line break in the shown part")
        << 100 << int(Qt::Key_Return) << "" << inserted(100, "\n");
    QTest::newRow("last shown character deleted")
        << 4096 << int(Qt::Key_Backspace) << "" << list(QString(huge).remove(4095, 1));
    QTest::newRow("joined with the line after")
        << 4097 << int(Qt::Key_Delete) << "" << QStringLiteral("http://a/…\n") + huge + "http://b/";
    // Brings the "…" that belongs to the line before directly in front of the huge line; it must
    // stay ordinary text and not be taken for the marker.
    QTest::newRow("joined with the line before")
        << 0 << int(Qt::Key_Backspace) << "" << QStringLiteral("http://a/…") + huge + "\nhttp://b/";
    QTest::newRow("marker deleted: the rest goes with it")
        << 4097 << int(Qt::Key_Backspace) << "" << list(huge.left(4096));
}

void TestWrappedTextEdit::editsKeepTheRestOfAShortenedLine()
{
    QFETCH(int, at);
    QFETCH(int, key);
    QFETCH(QString, typed);
    const QString text =
        QStringLiteral("http://a/…\n") + hugeLine(100000) + QStringLiteral("\nhttp://b/");
    WrappedTextEdit memo;
    memo.resize(473, 73);
    memo.show();
    memo.setText(text);
    settle(memo);
    QTextCursor cursor = memo.textCursor();
    // Block 1 is the huge line, and `at` counts from its start.
    cursor.setPosition(memo.document()->findBlockByNumber(1).position() + at);
    memo.setTextCursor(cursor);
    if (key != 0)
        QTest::keyClick(&memo, Qt::Key(key));
    QTest::keyClicks(&memo, typed);
    QTEST(memo.text(), "expected");
    // Edits may add a little to the shown line, as joining it with the line before does: 10 +
    // 4,097 = 4,107. The bound leaves room for that, but not for the hidden rest to spill into the
    // document.
    QVERIFY(longestBlock(*memo.document()) < 4200);
    compareWithEditor(memo);
    // Undoing everything must also bring back the rest of the line, even after its marker was
    // deleted.
    while (memo.document()->isUndoAvailable())
        memo.undo();
    QCOMPARE(memo.text(), text);
}

void TestWrappedTextEdit::copyAndPasteCarryTheWholeLine()
{
    const QString huge = hugeLine(100000);
    WrappedTextEdit memo;
    memo.resize(473, 73);
    memo.show();
    memo.setText(QStringLiteral("http://a/\n") + huge + QStringLiteral("\nhttp://b/"));
    settle(memo);
    QTextCursor cursor(memo.document()->findBlockByNumber(1));
    // Selects the huge line together with its line break, which is why the clipboard text ends in
    // a line feed.
    cursor.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor);
    memo.setTextCursor(cursor);
    QTest::keySequence(&memo, QKeySequence::Copy);
    QCOMPARE(QGuiApplication::clipboard()->text(), huge + u'\n');
    QTest::keySequence(&memo, QKeySequence::Cut);
    memo.moveCursor(QTextCursor::Start);
    QTest::keySequence(&memo, QKeySequence::Paste);
    QCOMPARE(memo.text(), huge + QStringLiteral("\nhttp://a/\nhttp://b/"));
    // A pasted line is shortened just like one that was set.
    QCOMPARE(longestBlock(*memo.document()), 4097);
    compareWithEditor(memo);
}

void TestWrappedTextEdit::onlyAPersonsEditsAreEdits_data()
{
    // What is done to a box holding a long text (taken in between events),
    // and whether that is an edit.
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("edited");
    QTest::newRow("text taken in") << "none" << false;
    QTest::newRow("text set again") << "set" << false;
    QTest::newRow("plain text set") << "setPlainText" << false;
    QTest::newRow("typing") << "type" << true;
    QTest::newRow("paste") << "paste" << true;
    QTest::newRow("cut") << "cut" << true;
    QTest::newRow("undo") << "undo" << true;
}

void TestWrappedTextEdit::onlyAPersonsEditsAreEdits()
{
    QFETCH(QString, action);
    WrappedTextEdit memo;
    memo.resize(473, 300);
    memo.show();
    QString text;
    for (int line = 0; line < 5000; ++line)
        text += QStringLiteral("http://a.example/thread-%1\n").arg(line);
    // Watches from before setText(), so a signal sent while the text is set or taken in would
    // count as an edit too.
    QSignalSpy edits(&memo, &WrappedTextEdit::editedByPerson);
    memo.setText(text);
    QVERIFY(memo.hasPendingWork());
    QTRY_VERIFY(!memo.hasPendingWork());
    // "none" matches no branch: that row checks the taking in alone.
    if (action == "set") {
        memo.setText(text.left(100));
    } else if (action == "setPlainText") {
        memo.setPlainText(text.left(100));
    } else if (action == "type") {
        QTest::keyClicks(&memo, "x");
    } else if (action == "paste") {
        QGuiApplication::clipboard()->setText("http://b.example/");
        memo.paste();
    } else if (action == "cut") {
        memo.selectAll();
        memo.cut();
    } else if (action == "undo") {
        QTest::keyClicks(&memo, "x");
        // Typing sends the signal itself; clearing it leaves only what undo() causes.
        edits.clear();
        memo.undo();
    }
    QTEST(!edits.isEmpty(), "edited");
}

QTEST_MAIN(TestWrappedTextEdit)
#include "tst_WrappedTextEdit.moc"
