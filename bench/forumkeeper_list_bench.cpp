// How long the refresh cycle's reads of a long address list take: the line
// count and one entry, as a page-loaded decision makes them, cold, warm,
// after an edit and after the box was resized.

#include "platform/widgets/WrappedTextEdit.h"
#include "support/TemporaryHome.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QTextBlock>
#include <QTextCursor>

#include <cstdio>
#include <functional>

namespace {

void time(const char *what, const std::function<void()> &action)
{
    QElapsedTimer clock;
    clock.start();
    action();
    std::printf("  %-38s %9.2f ms\n", what, clock.nsecsElapsed() / 1e6);
}

} // namespace

int main(int argc, char *argv[])
{
    TemporaryHome home;
    QApplication app(argc, argv);
    QCommandLineParser options;
    options.addHelpOption();
    options.addOption({"lines", "Lines in the list.", "n", "100000"});
    options.process(app);
    const int lines = options.value("lines").toInt();

    QStringList list;
    for (int i = 0; i < lines; ++i) {
        QString address =
            QStringLiteral("http://bbs.example.com/forum.php?mod=viewthread&tid=%1").arg(i);
        if (i % 50 == 0) // now and then one wider than the box
            address += QStringLiteral("&extra=") + QString(120, u'x');
        list << address;
    }
    WrappedTextEdit memo;
    memo.resize(473, 73);
    memo.show();
    QApplication::processEvents();

    std::printf("list of %d lines in a 473 x 73 box\n", lines);
    int count = 0;
    time("load the text", [&] { memo.setText(list.join(u'\n')); });
    time("line count, first time", [&] { count = memo.lineCount(); });
    time("line count again", [&] { count = memo.lineCount(); });
    time("read the last entry", [&] { memo.line(count - 1); });
    time("decision: count and read entry", [&] { memo.line(memo.lineCount() / 2); });
    QTextCursor(memo.document()->findBlockByNumber(lines / 2))
        .insertText("http://edited.example/\n");
    time("decision after an edit", [&] { memo.line(memo.lineCount() / 2); });
    memo.resize(300, 73);
    QApplication::processEvents();
    time("decision after a resize", [&] { memo.line(memo.lineCount() / 2); });
    time("decision after that", [&] { memo.line(memo.lineCount() / 2); });
    std::printf("  %d display lines now\n", memo.lineCount());
    return 0;
}
