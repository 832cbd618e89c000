#include "browsing/pane/SetUpBrowserEngine.h"
#include "main/CommandLine.h"
#include "main/Startup.h"
#include "main/WindowPlatform.h"

#include <QApplication>

#include <cstdio>

namespace {

int print(const CommandLine &commandLine)
{
    std::fputs(qPrintable(commandLine.output), commandLine.isError ? stderr : stdout);
    return commandLine.isError ? 1 : 0;
}

} // namespace

int main(int argc, char *argv[])
{
    // Help and version need no display.
    if (asksForHelpOrVersion(QStringList(argv, argv + argc))) {
        QCoreApplication app(argc, argv);
        prepareApplicationIdentity();
        return print(readCommandLine(app.arguments()));
    }

    const QString platform = preferredWindowPlatform(QProcessEnvironment::systemEnvironment(),
                                                     QStringList(argv, argv + argc));
    if (!platform.isEmpty())
        qputenv("QT_QPA_PLATFORM", platform.toLatin1());
    setUpBrowserEngine();
    QApplication app(argc, argv);
    const CommandLine commandLine = readCommandLine(app.arguments()); // Qt's own options removed
    if (!commandLine.options)
        return print(commandLine);
    return startUp(app, *commandLine.options);
}
