#pragma once

class QApplication;
struct StartOptions;

// The application's name, as the error box and the desktop show it, and version.
void prepareApplicationIdentity();

// The application's identity, icon and window font.
void prepareApplication();

// Everything between creating the application object and the end of the
// program: title, icon and font, the main window, the message loop. An error
// during start-up is shown and ends the program. Returns the exit code: 0, or
// 1 when a request to end the process found the list could not be saved.
int startUp(QApplication &app, const StartOptions &options);

class TForm1;

// The session manager's request to save before the session ends. With room
// for questions the window closes as the user would close it, and a close that
// does not go through cancels the log-off; without, it saves what needs nobody's
// say, shows nothing and never holds the log-off up. Returns whether to cancel.
bool commitSessionData(TForm1 &form, bool interactionAllowed);
