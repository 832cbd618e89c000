#pragma once

class QApplication;

// Everything between creating the application object and the end of the
// program: title, icon and font, the main window, the message loop. An error
// during start-up is shown and ends the program. Always returns 0.
int startUp(QApplication &app);
