#include "browsing/pane/SetUpBrowserEngine.h"

#include "browsing/GpuPresent.h"
#include "browsing/pane/EngineEnvironment.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLoggingCategory>

namespace {

QtMessageHandler passOn = nullptr;
bool gpu = true;

void leaveOutWarningsOfNoFault(QtMsgType type, const QMessageLogContext &context,
                               const QString &message)
{
    // Some come from the engine's own threads; all of this only reads.
    if (type == QtWarningMsg && isWarningOfNoFault(message, gpu, QGuiApplication::platformName()))
        return;
    passOn(type, context, message);
}

} // namespace

void setUpBrowserEngine()
{
    gpu = gpuPresent();
    for (const auto &[name, value] :
         browserEngineEnvironment(QProcessEnvironment::systemEnvironment(), gpu))
        qputenv(name.constData(), value);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts); // the engine asks for it

    // QT_LOGGING_RULES in the environment still overrides this.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
    // Before the application object, which already warns of some. Once:
    // installed again, it would pass messages on to itself.
    if (!passOn)
        passOn = qInstallMessageHandler(leaveOutWarningsOfNoFault);
}
