#pragma once

#include <QString>

// Whether the user switched the engines' sandbox off: QTWEBENGINE_DISABLE_SANDBOX
// set, or --no-sandbox among the embedded engine's flags or the program's
// arguments. It is the embedded engine's own rule, and Chromium follows it:
// one switch for both, never on by default.
bool sandboxSwitchedOff();

// Throws Failure where the program runs as root with the sandbox on: neither
// engine starts then (the embedded one would abort the program). `cannot`
// says what cannot be done, in Chinese and in English.
void refuseRootWithSandbox(const QString &cannotChinese, const QString &cannotEnglish);
