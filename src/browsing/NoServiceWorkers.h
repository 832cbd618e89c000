#pragma once

#include <QString>

// A script each engine runs first in every document of its pages, in the
// page's own world: a site's service worker could answer the openings from
// its cache, so that the server never sees them and nothing is kept in use.
// Registering one is refused, and one registered before is unregistered.
QString noServiceWorkersScript();
