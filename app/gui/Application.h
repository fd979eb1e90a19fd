// What every window of the program shares: the application title and icon, Spanish texts in Qt's
// own dialogs whatever the system's language, the fonts of the original forms, and buttons that
// show the keyboard focus.
#pragma once

class QApplication;

namespace app {

// Call once, right after the QApplication is made.
void setUpApplication(QApplication& application);

}  // namespace app
