#pragma once

#include <QWebEngineUrlRequestInterceptor>

// Refuses every service worker's script: the page's own guard (see
// noServiceWorkersScript()) can be sidestepped with the register() of a frame
// made a moment before, whose realm the guard has not reached yet, and a
// worker once in would answer the openings from a cache of its own. Without
// its script no worker is registered.
class NoServiceWorkerScripts : public QWebEngineUrlRequestInterceptor
{
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

    void interceptRequest(QWebEngineUrlRequestInfo &info) override;
};
