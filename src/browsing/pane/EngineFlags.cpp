#include "browsing/pane/EngineFlags.h"

#include "browsing/EngineEnvironment.h"

#include <QLoggingCategory>

void setUpBrowserEngine()
{
    for (const auto &[name, value] :
         browserEngineEnvironment(QProcessEnvironment::systemEnvironment(), gpuPresent()))
        qputenv(name.constData(), value);

    // QT_LOGGING_RULES in the environment still overrides this.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
}
