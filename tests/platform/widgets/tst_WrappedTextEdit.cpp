#include "platform/widgets/WrappedTextEdit.h"

#include <QApplication>
#include <QPlainTextDocumentLayout>
#include <QTest>
#include <QTextBlock>

namespace {

// The display lines as the editor itself wraps them, block by block.
QStringList editorDisplayLines(WrappedTextEdit &memo)
{
    auto *layout = qobject_cast<QPlainTextDocumentLayout *>(memo.document()->documentLayout());
    QStringList lines;
    for (QTextBlock block = memo.document()->begin(); block.isValid(); block = block.next()) {
        layout->ensureBlockLayout(block);
        for (int i = 0; i < block.layout()->lineCount(); ++i) {
            const QTextLine line = block.layout()->lineAt(i);
            lines << block.text().mid(line.textStart(), line.textLength());
        }
    }
    if (memo.document()->lastBlock().text().isEmpty())
        lines.removeLast();
    return lines;
}

void compareWithEditor(WrappedTextEdit &memo)
{
    const QStringList expected = editorDisplayLines(memo);
    QCOMPARE(memo.lineCount(), expected.size());
    for (int i = 0; i < expected.size(); i += std::max<qsizetype>(1, expected.size() / 300))
        QCOMPARE(memo.line(i), expected[i].toUtf8());
    QCOMPARE(memo.line(expected.size() - 1), expected.last().toUtf8());
}

QString longList(int lines)
{
    QStringList list;
    for (int i = 0; i < lines; ++i) {
        QString address = QStringLiteral("http://bbs.example.com/thread-%1-1-1.html").arg(i);
        if (i % 100 == 7) // some addresses far wider than the box
            address += QStringLiteral("?x=") + QString(150, QChar(u'a' + i % 26)) +
                       QStringLiteral("&论坛=中文");
        list << address;
    }
    return list.join(u'\n');
}

} // namespace

class TestWrappedTextEdit : public QObject
{
    Q_OBJECT
private slots:
    void countsShortLists_data();
    void countsShortLists();
    void longListMatchesTheEditorsOwnWrapping();
    void followsResizeAndEdits();
    void lineIsCutAt4096Bytes();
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
    QCOMPARE(memo.line(memo.lineCount()), QByteArray()); // at the end: empty text
    QCOMPARE(memo.line(-1), QByteArray());
}

void TestWrappedTextEdit::longListMatchesTheEditorsOwnWrapping()
{
    WrappedTextEdit memo;
    memo.resize(473, 73);
    memo.show();
    memo.setText(longList(20000));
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

void TestWrappedTextEdit::lineIsCutAt4096Bytes()
{
    WrappedTextEdit memo;
    memo.resize(200000, 73);
    memo.show();
    memo.setText(QString(3000, u'a') + QString(1000, QChar(0x7F51))); // 3000 + 3 x 1000 bytes
    QCOMPARE(memo.lineCount(), 1);
    const QByteArray line = memo.line(0);
    QCOMPARE(line.size(), 4095); // 4096 would split a character
    QVERIFY(line.endsWith(QStringLiteral("网").toUtf8()));
}

QTEST_MAIN(TestWrappedTextEdit)
#include "tst_WrappedTextEdit.moc"
