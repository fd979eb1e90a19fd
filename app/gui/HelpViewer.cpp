// The help viewer of Debian desktops that can open a CHM file at a context number: xchm.
#include "app/gui/HelpViewer.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace app {

QString XchmHelpViewer::showContents() {
    return launch({m_helpFile});
}

QString XchmHelpViewer::showContext(int context) {
    return launch({"-c", QString::number(context), m_helpFile});
}

QString XchmHelpViewer::launch(const QStringList& arguments) {
    // While the viewer started last still has windows, it is raised instead of starting another;
    // when it has none, a new one is started.
    if (m_viewer != 0 && raiseWindowsOf(m_viewer)) return {};
    // The help file is checked before the viewer, so a missing file is reported even where xchm is
    // installed.
    if (!QFileInfo(m_helpFile).isFile())
        return QString("No se encuentra el archivo de ayuda %1. Vuelva a instalar "
                       "DuzezErozaraDiruzidu para recuperarlo.").arg(m_helpFile);
    const QString viewer = QStandardPaths::findExecutable("xchm");
    if (viewer.isEmpty())
        return "No hay ningún visor de ayuda instalado. Instale el visor xchm con la orden:\n"
               "sudo apt-get install xchm";
    // The new process id goes into `m_viewer`, so the next request raises this viewer.
    if (!QProcess::startDetached(viewer, arguments, QString(), &m_viewer))
        return QString("No se puede abrir el visor de ayuda %1.").arg(viewer);
    return {};
}

}  // namespace app
