// Application-wide settings of the window program.
#include "app/gui/Application.h"

#include "app/gui/FormControls.h"
#include "app/gui/SpanishDialogs.h"
#include "app/model/WindowTexts.h"

#include <QApplication>
#include <QDirIterator>
#include <QFont>
#include <QIcon>

namespace app {

void setUpApplication(QApplication& application) {
    QApplication::setApplicationName(kApplicationTitle);
    QIcon icon;
    for (QDirIterator png(":/icons"); png.hasNext();) icon.addFile(png.next());
    QApplication::setWindowIcon(icon);
    // Desktops that match windows to their menu entry by name (Wayland) find the installed one.
    QGuiApplication::setDesktopFileName("duzezerozaradiruzidu");
    // The forms ask for Arial and MS Sans Serif; Liberation Sans has Arial's metrics, and
    // without this fontconfig would give MS Sans Serif the much wider DejaVu Sans.
    QFont::insertSubstitution("MS Sans Serif", "Liberation Sans");
    QFont::insertSubstitution("Arial", "Liberation Sans");
    QFont font("MS Sans Serif");
    font.setPixelSize(11);
    QApplication::setFont(font);

    speakSpanish(application);
    showKeyboardFocusOnButtons();
}

}  // namespace app
