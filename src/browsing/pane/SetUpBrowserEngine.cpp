#include "browsing/pane/SetUpBrowserEngine.h"

#include "browsing/GpuPresent.h"
#include "browsing/pane/EngineEnvironment.h"

#include <QCoreApplication>
#include <QLoggingCategory>

void setUpBrowserEngine()
{
    for (const auto &[name, value] :
         browserEngineEnvironment(QProcessEnvironment::systemEnvironment(), gpuPresent()))
        qputenv(name.constData(), value);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts); // the engine asks for it

    // QT_LOGGING_RULES in the environment still overrides this.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
}
