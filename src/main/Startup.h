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

// The session manager's request to save before the session ends: as at a
// request to terminate, the list is saved where that needs nobody's say,
// nothing is asked or shown, and the log-off is never held up, even where the
// session manager would allow questions (nobody may be there to answer).
// False where the list could not be saved and the window is still open.
bool commitSessionData(TForm1 &form);
