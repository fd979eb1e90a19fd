// OpenDialogXML, the folder and table dialogs, the message boxes titled with the application
// title, the end of a finished run, and the frame dialog.
#include "app/gui/DialogPrompts.h"

#include "app/gui/HistoryDialog.h"
#include "app/gui/Plantihoras.h"
#include "app/gui/SpanishDialogs.h"
#include "app/model/WindowTexts.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>
#include <QStandardPaths>

namespace app {
namespace {

// A message box sizes itself to its text; with a short text its title would be cut in the
// window's frame. Room for the title, its icon and the frame's buttons keeps it whole.
void makeRoomForTitle(QMessageBox& box) {
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (grid == nullptr) return;
    QFont titleFont = box.font();
    titleFont.setBold(true);
    const int width = QFontMetrics(titleFont).horizontalAdvance(box.windowTitle()) + 180;
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                  grid->rowCount(), 0, 1, grid->columnCount());
}

// A folder the dialog does not find would be offered as a file name to open.
QString documentsFolder() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

int show(QMessageBox& box) {
    box.setTextInteractionFlags(Qt::TextSelectableByMouse);  // a path can be copied from it
    makeRoomForTitle(box);
    return box.exec();
}

QString joined(const std::vector<std::string>& lines, const QString& before = {}) {
    QString text;
    for (const auto& line : lines) text += (text.isEmpty() ? "" : "\n") + before + QString::fromStdString(line);
    return text;
}

}  // namespace

// Qt's own dialog, not the desktop's: it returns a typed name that does not exist (as the form's
// open dialog does), and it looks and behaves the same everywhere.
std::optional<QString> DialogPrompts::openXmlFile(QWidget* parent, const QString& title, const QString& current,
                                                  const QString& folder) {
    QString start = current.isEmpty() ? folder : QFileInfo(current).absolutePath();
    if (start.isEmpty()) start = documentsFolder();
    QFileDialog dialog(parent, title, start, "*.xml");
    dialog.setObjectName("OpenDialogXML");
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    speakSpanish(dialog);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setDefaultSuffix("xml");
    if (!current.isEmpty()) dialog.selectFile(current);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return QFileInfo(dialog.selectedFiles().first()).absoluteFilePath();
}

void DialogPrompts::message(QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, kApplicationTitle, text, QMessageBox::Ok, parent);
    show(box);
}

void DialogPrompts::error(QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::Critical, kApplicationTitle, text, QMessageBox::Ok, parent);
    show(box);
}

// "Proceso finalizado" stays the message; what the run did and changed goes under it, and the
// warnings after that, with the warning icon, never behind a button.
// The offers are buttons of the box itself, beside OK, so the main window stays as it is.
FinishedChoice DialogPrompts::finished(QWidget* parent, const run::RunSummary& summary) {
    const auto warnings = summary.warningLines();
    QMessageBox box(warnings.empty() ? QMessageBox::Information : QMessageBox::Warning, kApplicationTitle,
                    QString::fromStdString(std::string(run::messages::kProcesoFinalizado)), QMessageBox::Ok,
                    parent);
    box.setObjectName("ProcesoFinalizado");
    QString details = joined(summary.detailLines());
    if (const auto changes = summary.changeLines(run::kShortChangeExamples, "• "); !changes.empty())
        details += "\n\n" + joined(changes);
    if (!warnings.empty()) details += "\n\nAvisos:\n" + joined(warnings, "• ");
    box.setInformativeText(details);
    QPushButton* timetable = nullptr;
    QPushButton* folder = nullptr;
    if (!summary.timetableFile.empty()) {
        timetable = box.addButton("Ver el horario", QMessageBox::ActionRole);
        timetable->setObjectName("VerHorario");
    }
    if (!summary.resultFile.empty()) {
        folder = box.addButton("Abrir la carpeta", QMessageBox::ActionRole);
        folder->setObjectName("AbrirCarpeta");
    }
    box.setDefaultButton(QMessageBox::Ok);
    show(box);
    if (timetable != nullptr && box.clickedButton() == timetable) return FinishedChoice::OpenTimetable;
    if (folder != nullptr && box.clickedButton() == folder) return FinishedChoice::OpenFolder;
    return FinishedChoice::Close;
}

bool DialogPrompts::question(QWidget* parent, const QString& text, const QString& yes, const QString& no) {
    QMessageBox box(QMessageBox::Question, kApplicationTitle, text, QMessageBox::NoButton, parent);
    QPushButton* accept = box.addButton(yes, QMessageBox::AcceptRole);
    box.addButton(no, QMessageBox::RejectRole);
    box.setDefaultButton(accept);
    show(box);
    return box.clickedButton() == accept;
}

std::optional<QString> DialogPrompts::folder(QWidget* parent, const QString& title, const QString& start) {
    QFileDialog dialog(parent, title, start);
    dialog.setObjectName("CarpetaIntercambio");
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    speakSpanish(dialog);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return QFileInfo(dialog.selectedFiles().first()).absoluteFilePath();
}

std::optional<QString> DialogPrompts::table(QWidget* parent, const QString& title, const QString& start) {
    QFileDialog dialog(parent, title, QFileInfo(start).absolutePath(), "Tablas dBase (*.dbf *.DBF)");
    dialog.setObjectName("TablaReferencia");
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    speakSpanish(dialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (QFileInfo(start).isFile()) dialog.selectFile(start);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return QFileInfo(dialog.selectedFiles().first()).absoluteFilePath();
}

void DialogPrompts::askFrames(QWidget* parent, exportrun::FrameQuestion& question) {
    TPlantillas plantillas(question, *this, m_help, parent);
    plantillas.exec();
}

std::optional<std::size_t> DialogPrompts::history(QWidget* parent, const QString& intro, const QStringList& entries) {
    HistoryDialog dialog(intro, entries, parent);
    dialog.exec();
    return dialog.chosen();
}

// Enter and Escape both answer no: the question stands before something that replaces files.
bool DialogPrompts::confirm(QWidget* parent, const QString& text, const QString& yes, const QString& no) {
    QMessageBox box(QMessageBox::Warning, kApplicationTitle, text, QMessageBox::NoButton, parent);
    box.setObjectName("Confirmacion");
    QPushButton* accept = box.addButton(yes, QMessageBox::AcceptRole);
    QPushButton* refuse = box.addButton(no, QMessageBox::RejectRole);
    box.setDefaultButton(refuse);
    box.setEscapeButton(refuse);
    show(box);
    return box.clickedButton() == accept;
}

}  // namespace app
