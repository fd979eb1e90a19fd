// The main window: its controls as the form lays them out, its events handed to the model, and
// the model's requests carried out with Qt's dialogs, cursor and window operations.
#include "app/gui/MainForm.h"

#include "app/gui/FormControls.h"
#include "app/gui/GradientPanel.h"
#include "app/model/WindowTexts.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStyle>

#include <string>
#include <vector>

namespace app {
namespace {

// `SP_CustomBase` marks "no glyph"; any other standard pixmap becomes the button's icon from the
// parent's style.
QPushButton* button(QWidget* parent, const char* name, const QString& caption, QRect geometry,
                    QStyle::StandardPixmap glyph = QStyle::SP_CustomBase) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setGeometry(geometry);
    if (glyph != QStyle::SP_CustomBase) b->setIcon(parent->style()->standardIcon(glyph));
    return b;
}

// `toStdString` gives UTF-8, the encoding the model takes its arguments in.
std::vector<std::string> utf8(const QStringList& arguments) {
    std::vector<std::string> words;
    for (const QString& argument : arguments) words.push_back(argument.toStdString());
    return words;
}

// `decodeName` and `encodeName` use the file system's encoding, so a path passes between
// `std::filesystem` and `QString` without changing its bytes.
QString fromPath(const std::filesystem::path& path) {
    return QFile::decodeName(path.c_str());
}

std::filesystem::path toPath(const QString& name) {
    return std::filesystem::path(QFile::encodeName(name).toStdString());
}

// A dialog that was cancelled stays cancelled: no name gives no path.
std::optional<std::filesystem::path> toPath(const std::optional<QString>& name) {
    if (!name) return std::nullopt;
    return toPath(*name);
}

}  // namespace

// The controls are built before `FormCreate`, so whatever the model asks of the window on creation
// finds the buttons already there.
TMForm::TMForm(const QStringList& arguments, FormServices services, QWidget* parent)
    : QWidget(parent), m_services(std::move(services)),
      m_model(*this, m_services.runs, utf8(arguments), m_services.setup) {
    setObjectName("MForm");
    setWindowTitle(kMainCaption);
    // The three panels fill this size: the lower one from y 168 to 265, the upper ones from x 1 to
    // 316 and from 316 to 633.
    setFixedDialogFrame(this, {632, 266});
    buildControls();
    m_model.FormCreate();
}

TMForm::~TMForm() = default;

QString TMForm::archivoXML() const {
    return fromPath(m_model.archivoXML());
}

void TMForm::buildControls() {
    auto* draw3D1 = new GradientPanel(QColor("#C2CDFE"), QColor("#CFF2FE"), QColor("#CCD8E6"),
                                      QColor("#CCD8E6"), this);
    draw3D1->setObjectName("Draw3D1");
    draw3D1->setGeometry(0, 168, 633, 97);
    label(draw3D1, "Label1", "DuzezErozaraDiruzidu v1.0", {8, 72, 230, 13},
          pixelFont("MS Sans Serif", 11, true), "#FF0000");
    auto* bClose = button(draw3D1, "BClose", "&Salir", {256, 32, 89, 25},
                          QStyle::SP_DialogCloseButton);
    auto* button1 = button(draw3D1, "Button1", "F1 Ayuda", {264, 64, 75, 25});
    // Enter presses the focused button, as it does on any push button of a dialog.
    bClose->setAutoDefault(true);
    button1->setAutoDefault(true);

    const QColor white("#FFFFFF");
    auto* draw3D2 = new GradientPanel(QColor("#F9D37D"), white, QColor("#FFEEDD"),
                                      QColor("#00FF00"), this);
    draw3D2->setObjectName("Draw3D2");
    draw3D2->setGeometry(1, 0, 315, 169);
    label(draw3D2, "Label3", "Transformar datos desde Veltrana hacia Horavia ", {24, 24, 265, 57},
          pixelFont("Arial", 16, true));
    // Both run buttons say "OK", which is why the focus frame of showKeyboardFocusOnButtons
    // matters.
    m_exportar = button(draw3D2, "BExportar", "OK", {96, 120, 89, 25}, QStyle::SP_DialogOkButton);

    auto* draw3D3 = new GradientPanel(QColor("#F9D37D"), white, QColor("#FFEEDD"),
                                      QColor("#00FF00"), this);
    draw3D3->setObjectName("Draw3D3");
    draw3D3->setGeometry(316, 0, 317, 169);
    label(draw3D3, "Label4", "Transformar datos desde Horavia hacia Veltrana", {8, 24, 305, 57},
          pixelFont("Arial", 16, true));
    m_importar = button(draw3D3, "BImportar", "OK", {96, 120, 89, 25}, QStyle::SP_DialogOkButton);

    // Both run buttons are default buttons: each shows the frame and answers Enter.
    m_exportar->setDefault(true);
    m_importar->setDefault(true);

    connect(m_exportar, &QPushButton::clicked, this, [this] { m_model.BExportarClick(); });
    connect(m_importar, &QPushButton::clicked, this, [this] { m_model.BImportarClick(); });
    connect(bClose, &QPushButton::clicked, this, &QWidget::close);
    connect(button1, &QPushButton::clicked, this, [this] { m_model.Button1Click(); });
    // F1 asks the model for help on the current context, whereas the F1 Ayuda button goes through
    // `Button1Click`.
    auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(f1, &QShortcut::activated, this, [this] { m_model.helpOnContext(); });
    // The two places the runs work in, chosen from the keyboard (the help lists both keys).
    auto* exchange = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_K), this);
    connect(exchange, &QShortcut::activated, this, [this] { m_model.changeExchangeFolder(); });
    auto* reference = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_N), this);
    connect(reference, &QShortcut::activated, this, [this] { m_model.changeReferenceTable(); });
    auto* history = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_H), this);
    connect(history, &QShortcut::activated, this, [this] { m_model.showHistory(); });
    // Enter right after the start exports, as the default button promises; it does not quit.
    m_exportar->setFocus();
}

// A run started by the show ends before the window becomes visible; one that closes the window
// keeps it from ever showing.
void TMForm::setVisible(bool visible) {
    // Only the first show goes through the model; `m_shown` is set before `FormShow`, so any later
    // show or hide goes straight to Qt, also after a run that kept the window hidden.
    if (visible && !m_shown) {
        m_shown = true;
        if (!m_model.FormShow()) return;
        QWidget::setVisible(true);
        // An embedded window tells its host that it has been shown instead of activating itself.
        if (m_embedded)
            m_services.host->shown(*this);
        else
            activateWindow();  // also without a window manager: Enter then reaches the export button
        return;
    }
    QWidget::setVisible(visible);
}

void TMForm::closeEvent(QCloseEvent* event) {
    // The model decides: a refusal leaves the window open.
    event->setAccepted(m_model.FormClose());
}

// Enter that no button took (a focused button presses itself).
void TMForm::keyPressEvent(QKeyEvent* event) {
    // Return and the keypad's Enter key both count as Enter.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        m_model.enterPressed();
        return;
    }
    QWidget::keyPressEvent(event);
}

std::optional<std::filesystem::path> TMForm::openXmlFile(const std::string& title,
                                                         const std::filesystem::path& current,
                                                         const std::filesystem::path& folder) {
    // The model's paths are turned into dialog texts and back; a cancelled dialog gives no path.
    return toPath(m_services.prompts.openXmlFile(this, QString::fromStdString(title), fromPath(current),
                                                 fromPath(folder)));
}

FinishedChoice TMForm::showFinished(const run::RunSummary& summary) {
    return m_services.prompts.finished(this, summary);
}

bool TMForm::askYesNo(const std::string& text, const std::string& yes, const std::string& no) {
    return m_services.prompts.question(this, QString::fromStdString(text), QString::fromStdString(yes),
                                       QString::fromStdString(no));
}

std::optional<std::filesystem::path> TMForm::chooseFolder(const std::string& title,
                                                          const std::filesystem::path& start) {
    return toPath(m_services.prompts.folder(this, QString::fromStdString(title), fromPath(start)));
}

std::optional<std::filesystem::path> TMForm::chooseTable(const std::string& title,
                                                         const std::filesystem::path& start) {
    return toPath(m_services.prompts.table(this, QString::fromStdString(title), fromPath(start)));
}

void TMForm::showMessage(const std::string& text) {
    m_services.prompts.message(this, QString::fromStdString(text));
}

void TMForm::showError(const std::string& text) {
    m_services.prompts.error(this, QString::fromStdString(text));
}

void TMForm::askFrames(exportrun::FrameQuestion& question) {
    m_services.prompts.askFrames(this, question);
}

void TMForm::setBusy(bool busy) {
    // Qt keeps the override cursors on a stack and each restore removes one, so every busy call
    // must be paired with a call that ends it.
    if (busy)
        QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    else
        QApplication::restoreOverrideCursor();
}

std::string TMForm::embedIn(std::uint32_t handle) {
    // Without a host, embedding is not possible; the returned text tells the user and the window
    // stays on its own.
    if (m_services.host == nullptr)
        return "El convertidor no puede colocarse dentro de la ventana de Horavia en esta "
               "plataforma. Se abre como ventana independiente.";
    // The host reports a problem as text; an empty text means the window was embedded. The
    // callback lets the model know when the host window is destroyed.
    const QString problem = m_services.host->embed(*this, handle, [this] { m_model.hostWindowDestroyed(); });
    m_embedded = problem.isEmpty();
    return problem.toStdString();
}

void TMForm::centreOnScreen() {
    QScreen* screen = QGuiApplication::primaryScreen();
    // With no primary screen, the window keeps its position.
    if (screen == nullptr) return;
    const QRect area = screen->availableGeometry();
    // On an available area of 1920×1040 at (0,0) the centre is (959,519), and the 632×266 window
    // moves to (643,386).
    move(area.center() - QPoint(width() / 2, height() / 2));
}

void TMForm::setRunButtonsEnabled(bool enabled) {
    // Both run buttons are enabled or disabled together, so neither run can start while the other
    // is going on.
    m_exportar->setEnabled(enabled);
    m_importar->setEnabled(enabled);
}

void TMForm::closeWindow() {
    // `close` goes through `closeEvent`, so `FormClose` still decides whether the window closes.
    close();
}

// Qt's quit on the last window closed is not used: an embedded window's close does not trigger
// it, and the dialogs of a run started before the window shows would trigger it too early.
void TMForm::endProgram() {
    // When no function was given, this does nothing.
    if (m_services.endProgram) m_services.endProgram();
}

// An empty text means the viewer was started; any other text is meant for the user.
std::string TMForm::showHelpContents() {
    return m_services.help.showContents().toStdString();
}

std::string TMForm::showHelpContext(int context) {
    return m_services.help.showContext(context).toStdString();
}

std::optional<std::size_t> TMForm::chooseFromHistory(const std::string& intro,
                                                     const std::vector<std::string>& entries) {
    // Each entry keeps its place, so the chosen row is also the index into `entries`.
    QStringList lines;
    for (const auto& entry : entries) lines << QString::fromStdString(entry);
    return m_services.prompts.history(this, QString::fromStdString(intro), lines);
}

bool TMForm::confirm(const std::string& text, const std::string& yes, const std::string& no) {
    return m_services.prompts.confirm(this, QString::fromStdString(text), QString::fromStdString(yes),
                                      QString::fromStdString(no));
}

}  // namespace app
