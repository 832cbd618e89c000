#include "browsing/Sandbox.h"

#include "platform/Failure.h"

#include <QCoreApplication>

#include <unistd.h>

bool sandboxSwitchedOff()
{
    return qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX") ||
           qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS").contains(u"--no-sandbox") ||
           QCoreApplication::arguments().contains(u"--no-sandbox");
}

void refuseRootWithSandbox(const QString &cannotChinese, const QString &cannotEnglish)
{
    if (::geteuid() != 0 || sandboxSwitchedOff())
        return;
    throw Failure(
        cannotChinese +
        QStringLiteral("：它不能以 root 身份在沙盒开启时运行，请以普通用户启动本程序。\n") +
        cannotEnglish +
        QStringLiteral(": it does not run as root with its sandbox on; start the program "
                       "as an ordinary user"));
}
