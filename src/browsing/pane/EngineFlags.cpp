#include "browsing/pane/EngineFlags.h"

#include <QByteArray>
#include <QLoggingCategory>

void setUpBrowserEngine()
{
    // Flags the user sets in the environment come first and are kept.
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    flags += " --js-flags=--jitless";
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.trimmed());

    // QT_LOGGING_RULES in the environment still overrides this.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
}
