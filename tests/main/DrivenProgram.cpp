// The program as main.cpp starts it, with a test's hands on it where no
// keyboard can reach it from outside (a compositor without input devices):
//
//   forumkeeper_driven type TEXT   types TEXT on a new last line of the list
//   forumkeeper_driven close       closes the window as a compositor asks to
//
// Once the window is shown it prints whether any window is active, acts,
// and prints "done"; the start-up and everything after are the program's own.
#include "browsing/pane/SetUpBrowserEngine.h"
#include "main/CommandLine.h"
#include "main/Startup.h"
#include "main/Unit1.h"
#include "platform/widgets/WrappedTextEdit.h"
#include "support/WindowDriver.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

#include <cstdio>

namespace {

void say(const char *line)
{
    std::printf("%s\n", line);
    std::fflush(stdout);
}

void act(TForm1 &form, const QString &action, const QString &text)
{
    say(QApplication::activeWindow() ? "active window: yes" : "active window: none");
    if (action == u"type") {
        WrappedTextEdit *list = WindowDriver(form).listBox();
        QTest::keyClick(list, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(list, Qt::Key_Return);
        QTest::keyClicks(list, text);
        say("done");
    } else {
        // The way a compositor's close request comes in.
        say("done"); // the close returns only once its box is answered
        form.windowHandle()->close();
    }
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 2)
        return 2;
    const QString action = QString::fromLocal8Bit(argv[1]);
    const QString text = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    setUpBrowserEngine();
    QApplication app(argc, argv);
    const CommandLine commandLine = readCommandLine({QCoreApplication::applicationFilePath()});
    QTimer::singleShot(0, &app, [&] {
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (auto *form = qobject_cast<TForm1 *>(window)) {
                if (!QTest::qWaitForWindowExposed(form, 30000))
                    QCoreApplication::exit(3);
                else
                    act(*form, action, text);
            }
        }
    });
    return startUp(app, *commandLine.options);
}
