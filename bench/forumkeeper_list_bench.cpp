// How long the list box takes with a long address list: loading it from the
// file's bytes and saving it back, and the refresh cycle's page-loaded
// decisions (the line count and one entry) after loading, after an edit and
// after the box was resized, each beside the figure it should stay within.
// While the box works out display lines between events, a watchdog timer
// records the longest time the event loop went without a turn.
//
// Then the same for lists of one huge line without a break, as a file whose
// line breaks were lost holds: from the file's bytes to the box shown, the
// event loop after that, a decision, and from an edit of another line to the
// bytes saved and the box gone.

#include "addresslist/ListText.h"
#include "platform/CodePage.h"
#include "platform/widgets/WrappedTextEdit.h"
#include "support/TemporaryHome.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

double msOf(const std::function<void()> &action)
{
    QElapsedTimer clock;
    clock.start();
    action();
    return clock.nsecsElapsed() / 1e6;
}

void print(const char *what, double ms, double goal)
{
    if (goal > 0)
        std::printf("  %-62s %9.2f ms  (goal <= %3.0f ms: %s)\n", what, ms, goal,
                    ms <= goal ? "met" : "MISSED");
    else
        std::printf("  %-62s %9.2f ms\n", what, ms);
}

// Runs the event loop for `ms` and reports how soon the box had nothing left
// to work out, and the longest gap between two turns of the loop meanwhile.
struct Wait
{
    double settledAfterMs = -1;
    double longestGapMs = 0;
};

Wait runEventLoop(WrappedTextEdit &memo, int ms)
{
    Wait wait;
    QElapsedTimer since, gap;
    since.start();
    gap.start();
    QTimer watchdog;
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
        wait.longestGapMs = std::max(wait.longestGapMs, gap.nsecsElapsed() / 1e6);
        gap.start();
        if (wait.settledAfterMs < 0 && !memo.hasPendingWork())
            wait.settledAfterMs = since.nsecsElapsed() / 1e6;
    });
    watchdog.start(0);
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    return wait;
}

int decide(WrappedTextEdit &memo)
{
    const int count = memo.lineCount();
    return memo.line(count / 2).size();
}

// Addresses run together, or one letter over and over: a line with no place
// to break costs the text layout the most.
void hugeLine(qsizetype bytes, bool breakable, const CodePage &codePage)
{
    QByteArray fileBytes;
    if (breakable) {
        for (int i = 0; fileBytes.size() < bytes; ++i)
            fileBytes +=
                "http://bbs.example.com/forum.php?mod=viewthread&tid=" + QByteArray::number(i);
        fileBytes.truncate(bytes);
    } else {
        fileBytes = QByteArray(bytes, 'x');
    }
    std::printf("one line of %lld bytes without a break, %s\n", static_cast<long long>(bytes),
                breakable ? "addresses run together" : "no place to break");

    auto memo = std::make_unique<WrappedTextEdit>();
    memo->resize(473, 73);
    QString text;
    const double fromFile = msOf([&] { text = listTextFromFile(fileBytes, codePage); });
    const double intoBox = msOf([&] { memo->setText(text); });
    const double shown = msOf([&] {
        memo->show();
        memo->viewport()->repaint();
    });
    print("file bytes to the box shown", fromFile + intoBox + shown, 2000);
    print("  file bytes to text", fromFile, 0);
    print("  text into the box", intoBox, 0);
    print("  box shown", shown, 0);
    const Wait afterLoad = runEventLoop(*memo, 1000);
    print("longest time the event loop was blocked in the second after", afterLoad.longestGapMs,
          50);
    print("decision", msOf([&] { decide(*memo); }), 10);

    const QByteArray edited = "http://edited.example/";
    QTextCursor(memo->document()).insertText(edited + '\n');
    QByteArray saved;
    const double outOfBox = msOf([&] { text = memo->text(); });
    const double toFile = msOf([&] { saved = listFileBytes(text, codePage); });
    const double gone = msOf([&] {
        text = QString();
        memo.reset();
    });
    print("after an edit of another line, text to file bytes and the box gone",
          outOfBox + toFile + gone, 2000);
    print("  text out of the box", outOfBox, 0);
    print("  text to file bytes", toFile, 0);
    print("  box gone", gone, 0);
    if (saved != edited + "\r\n" + fileBytes)
        std::printf("  SAVED BYTES DIFFER FROM THE FILE'S\n");
}

} // namespace

int main(int argc, char *argv[])
{
    TemporaryHome home;
    QApplication app(argc, argv);
    QCommandLineParser options;
    options.addHelpOption();
    options.addOption({"lines", "Lines in the list.", "n", "100000"});
    options.addOption({"wait", "Time from a change to the next decision.", "ms", "1000"});
    options.addOption({"huge-mb", "Sizes of the one-line lists, comma-separated.", "MB", "1,4,50"});
    options.process(app);
    const int lines = options.value("lines").toInt();
    const int waitMs = options.value("wait").toInt();

    QStringList list;
    for (int i = 0; i < lines; ++i) {
        QString address =
            QStringLiteral("http://bbs.example.com/forum.php?mod=viewthread&tid=%1").arg(i);
        if (i % 50 == 0) // now and then one wider than the box
            address += QStringLiteral("&extra=") + QString(120, u'x');
        list << address;
    }
    const CodePage &codePage = CodePage::ofLocale();
    const QByteArray fileBytes = listFileBytes(list.join(u'\n'), codePage);
    WrappedTextEdit memo;
    memo.resize(473, 73);
    memo.show();
    QApplication::processEvents();

    std::printf("list of %d lines (%lld bytes, %s) in a 473 x 73 box; decisions come %d ms "
                "after the change\n",
                lines, static_cast<long long>(fileBytes.size()), codePage.charset().constData(),
                waitMs);
    QString text;
    QByteArray saved;
    const double fromFile = msOf([&] { text = listTextFromFile(fileBytes, codePage); });
    const double intoBox = msOf([&] { memo.setText(text); });
    const double outOfBox = msOf([&] { text = memo.text(); });
    const double toFile = msOf([&] { saved = listFileBytes(text, codePage); });
    print("load + save (file bytes to box and back)", fromFile + intoBox + outOfBox + toFile, 100);
    print("  file bytes to text", fromFile, 0);
    print("  text into the box", intoBox, 0);
    print("  text out of the box", outOfBox, 0);
    print("  text to file bytes", toFile, 0);
    if (saved != fileBytes)
        std::printf("  SAVED BYTES DIFFER FROM THE FILE'S\n");

    const Wait afterLoad = runEventLoop(memo, waitMs);
    print("first decision after load", msOf([&] { decide(memo); }), 10);
    print("  box done taking in and working out, after loading", afterLoad.settledAfterMs, 0);

    QTextCursor(memo.document()->findBlockByNumber(lines / 2))
        .insertText("http://edited.example/\n");
    print("decision after an edit", msOf([&] { decide(memo); }), 10);
    const Wait afterEdit = runEventLoop(memo, 50);

    memo.resize(300, 73);
    const Wait afterResize = runEventLoop(memo, waitMs);
    print("first decision after a resize", msOf([&] { decide(memo); }), 10);
    print("  display lines worked out, after the resize", afterResize.settledAfterMs, 0);
    print("decision after that", msOf([&] { decide(memo); }), 10);

    memo.resize(473, 73);
    QApplication::processEvents();
    print("decision right after a resize, before the work is done", msOf([&] { decide(memo); }),
          10);

    const double longestGap =
        std::max({afterLoad.longestGapMs, afterEdit.longestGapMs, afterResize.longestGapMs});
    print("longest time the event loop was blocked while display lines were worked out", longestGap,
          50);
    std::printf("  %d display lines now\n", memo.lineCount());

    for (const QString &size : options.value("huge-mb").split(u',', Qt::SkipEmptyParts))
        for (const bool breakable : {true, false})
            hugeLine(size.toLongLong() * 1024 * 1024, breakable, codePage);
    return 0;
}
