// The time-frame dialog over exportrun::FrameQuestion, laid out as the form places its controls.
#include "app/gui/Plantihoras.h"

#include "app/gui/FormControls.h"
#include "app/gui/GradientPanel.h"
#include "app/model/WindowTexts.h"
#include "text/Cp1252.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGuiApplication>
#include <QScreen>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>

#include <algorithm>

namespace app {
namespace {

QString fromCp1252(const std::string& s) {
    return QString::fromStdString(text::utf8FromCp1252(s));
}

}  // namespace

TPlantillas::TPlantillas(exportrun::FrameQuestion& question, Prompts& prompts, HelpViewer* help,
                         QWidget* parent)
    : QDialog(parent), m_question(question), m_prompts(prompts), m_help(help) {
    setObjectName("Plantillas");
    setWindowTitle(kPlantillasCaption);
    setFixedDialogFrame(this, {370, 282});
    buildControls();
    placeOverParent();
}

// Over the main window, and wholly on its screen whatever the scaling. A window not shown yet
// (a run started by Horavia before the first showing) leaves the middle of the screen.
void TPlantillas::placeOverParent() {
    QWidget* over = parentWidget() != nullptr ? parentWidget()->window() : nullptr;
    if (over != nullptr && !over->isVisible()) over = nullptr;
    QScreen* screen = over != nullptr ? over->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr) return;
    const QRect area = screen->availableGeometry();
    const QPoint centre = over != nullptr ? over->mapToGlobal(over->rect().center()) : area.center();
    const QSize size = frameSize().expandedTo(this->size());
    QPoint topLeft = centre - QPoint(size.width() / 2, size.height() / 2);
    topLeft.setX(std::clamp(topLeft.x(), area.left(), std::max(area.left(), area.right() - size.width())));
    topLeft.setY(std::clamp(topLeft.y(), area.top(), std::max(area.top(), area.bottom() - size.height())));
    move(topLeft);
}

TPlantillas::~TPlantillas() = default;

void TPlantillas::buildControls() {
    // Sky blue through white to the inactive caption colour.
    auto* draw3D4 = new GradientPanel(QColor("#A6CAF0"), QColor("#FFFFFF"), QColor("#BFCDDB"),
                                      QColor("#A6CAF0"), this);
    draw3D4->setObjectName("Draw3D4");
    draw3D4->setGeometry(0, 0, 369, 281);

    label(draw3D4, "LabelPlantillas",
          "Seleccione 1, o los 2 Marcos Horarios que quiere aplicar a su Horario en Horavia.",
          {16, 2, 321, 33}, pixelFont("Arial", 13, true), "#000000");
    label(draw3D4, "LabelSelec",
          "Para seleccionar mas de un Marco Horario, mantenga (Ctrl) pulsado y seleccione cada "
          "marco con 1 click del botón izquierdo del ratón.",
          {16, 36, 321, 50}, pixelFont("Arial", 13, true, true), "#FF0000");
    label(draw3D4, "LabelMarcos", "MARCOS", {40, 86, 74, 16}, pixelFont("Arial", 16, true), "#800000");
    label(draw3D4, "Label1", "HORAS", {215, 86, 67, 18}, pixelFont("Arial", 16, true), "#800000");

    m_listBox2 = new QListWidget(draw3D4);
    m_listBox2->setObjectName("ListBox2");
    m_listBox2->setGeometry(16, 103, 127, 45);
    // A click selects one frame; Ctrl-click adds or removes one.
    m_listBox2->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_listBox1 = new QListWidget(draw3D4);
    m_listBox1->setObjectName("ListBox1");
    m_listBox1->setGeometry(152, 103, 193, 146);

    m_labelNombre = label(draw3D4, "LabelNombre", "-", {9, 151, 120, 41},
                          pixelFont("Arial", 16, true, false, true), "#800000");
    m_labelPlanFec1 = label(draw3D4, "LabelPlanFec1", "-", {9, 196, 120, 23},
                            pixelFont("Arial", 16, true), "#800000");
    m_labelPlanFec2 = label(draw3D4, "LabelPlanFec2", "-", {9, 226, 120, 23},
                            pixelFont("Arial", 16, true), "#800000");

    m_comboBoxPlantilla = new QComboBox(draw3D4);
    m_comboBoxPlantilla->setObjectName("ComboBoxPlantilla");
    m_comboBoxPlantilla->setGeometry(150, 254, 81, 21);
    m_comboBoxPlantilla->setFont(pixelFont("MS Sans Serif", 11, true));
    m_comboBoxPlantilla->setStyleSheet("background: #FFFF00;");
    m_comboBoxPlantilla->hide();

    auto* continuar = new QPushButton("Continuar", draw3D4);
    continuar->setObjectName("BitBtnContinuar");
    continuar->setGeometry(255, 253, 89, 25);
    continuar->setFont(pixelFont("MS Sans Serif", 11, true));
    continuar->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    continuar->setDefault(true);

    connect(m_listBox2, &QListWidget::itemClicked, this, &TPlantillas::ListBox2Click);
    connect(m_listBox2, &QListWidget::currentRowChanged, this, &TPlantillas::ListBox2Click);
    connect(m_listBox2, &QListWidget::itemSelectionChanged, this, &TPlantillas::ListBox2SelectionChange);
    connect(continuar, &QPushButton::clicked, this, &TPlantillas::BitBtnContinuarClick);
    auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(f1, &QShortcut::activated, this, &TPlantillas::helpOnContext);
}

// One showing opens the question once. (Opening it again whenever the dialog became active again
// would throw away the user's selection after every switch to another window.)
void TPlantillas::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!m_activated) {
        m_activated = true;
        FormActivate();
    }
}

void TPlantillas::FormActivate() {
    m_question.open();
    const QSignalBlocker blockList(m_listBox2);
    m_comboBoxPlantilla->clear();
    m_listBox2->clear();
    for (const std::string& code : m_question.items()) {
        m_comboBoxPlantilla->addItem(fromCp1252(code));
        m_listBox2->addItem(fromCp1252(code));
    }
    ComboBoxPlantillaChange();
}

// Draws the frame the question shows.
void TPlantillas::ComboBoxPlantillaChange() {
    m_comboBoxPlantilla->setCurrentIndex(m_question.shownItem());
    const exportrun::FrameDetails& details = m_question.details();
    m_labelNombre->setText(fromCp1252(details.name));
    m_labelPlanFec1->setText(fromCp1252(details.startDate));
    m_labelPlanFec2->setText(fromCp1252(details.endDate));
    m_listBox1->clear();
    for (const std::string& caption : m_question.slotCaptions()) m_listBox1->addItem(fromCp1252(caption));
}

// The frame shown is the one clicked last (the list's current item), selected or not.
void TPlantillas::ListBox2Click() {
    m_question.show(m_listBox2->currentRow());
    ComboBoxPlantillaChange();
}

void TPlantillas::ListBox2SelectionChange() {
    for (int i = 0; i < m_listBox2->count(); ++i)
        m_question.setSelected(static_cast<std::size_t>(i), m_listBox2->item(i)->isSelected());
}

void TPlantillas::BitBtnContinuarClick() {
    m_continued = true;
    close();
}

// Continuar closes through the check; the close box gives the choice up.
void TPlantillas::closeEvent(QCloseEvent* event) {
    if (m_continued) FormClose();
    else m_question.giveUp();
    event->accept();
}

// Escape gives the choice up, as the close box does.
void TPlantillas::reject() {
    close();
}

// The closing check of Continuar. The dialog closes in every case; the run shows a new one while
// the question refuses the selection.
void TPlantillas::FormClose() {
    ListBox2SelectionChange();
    if (const std::string message = m_question.close(); !message.empty())
        m_prompts.message(this, QString::fromStdString(message));
}

void TPlantillas::helpOnContext() {
    if (m_help == nullptr) return;
    if (QString problem = m_help->showContext(kHelpContextFrameDialog); !problem.isEmpty())
        m_prompts.message(this, problem);
}

}  // namespace app
