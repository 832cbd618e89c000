#pragma once

class QApplication;

// The application's title, icon and window font.
void prepareApplication();

// Everything between creating the application object and the end of the
// program: title, icon and font, the main window, the message loop. An error
// during start-up is shown and ends the program. Always returns 0.
int startUp(QApplication &app);
