/*
 * Blocks requests for service worker scripts and lets all others pass.
 */
#include "browsing/pane/NoServiceWorkerScripts.h"

void NoServiceWorkerScripts::interceptRequest(QWebEngineUrlRequestInfo &info)
{
    if (info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeServiceWorker)
        info.block(true);
}
