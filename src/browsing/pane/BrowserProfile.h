#pragma once

class QWebEngineProfile;

// The browser's persistent profile (cookies, local storage, cache) in the
// user's data directory, so that forum logins outlast a restart.
QWebEngineProfile *browserProfile();
