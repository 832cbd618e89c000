#include "browsing/NoServiceWorkers.h"

QString noServiceWorkersScript()
{
    // navigator.serviceWorker throws where the document may have none (an
    // opaque origin); there is nothing to refuse then.
    return QStringLiteral(R"js((() => {
  if (!globalThis.ServiceWorkerContainer)
    return;
  Object.defineProperty(ServiceWorkerContainer.prototype, 'register', {
    value: () => Promise.reject(new DOMException('service workers are off', 'SecurityError')),
  });
  try {
    navigator.serviceWorker.getRegistrations()
      .then(all => all.forEach(registration => registration.unregister()), () => {});
  } catch (e) {
  }
})();)js");
}
