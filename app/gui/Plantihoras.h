// Plantillas, the time-frame dialog: draws the frame question (the frames, the details of the one
// clicked last) and forwards the clicks, the selection and the closing to it.
#pragma once

#include "app/gui/HelpViewer.h"
#include "app/gui/Prompts.h"
#include "export/FrameQuestion.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace app {

inline constexpr char kPlantillasCaption[] = "Planillas, Marcos o Jornadas Horarias";

class TPlantillas : public QDialog {
    Q_OBJECT
public:
    // Opens `question` when first shown and leaves the user's closing in it: Continuar runs its
    // check, the close box and Escape give the choice up, and a dialog taken down without a
    // close (the program is ending) leaves it open, which gives the choice up too. Messages of
    // the check go through `prompts`; F1 asks `help` (may be null).
    TPlantillas(exportrun::FrameQuestion& question, Prompts& prompts, HelpViewer* help,
                QWidget* parent = nullptr);
    ~TPlantillas() override;

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

private slots:
    void ComboBoxPlantillaChange();
    void ListBox2Click();
    void ListBox2SelectionChange();
    void BitBtnContinuarClick();
    void helpOnContext();

private:
    void buildControls();
    void placeOverParent();
    void FormActivate();
    void FormClose();

    exportrun::FrameQuestion& m_question;
    Prompts& m_prompts;
    HelpViewer* m_help;
    bool m_activated = false;
    bool m_continued = false;

    QListWidget* m_listBox2 = nullptr;
    QListWidget* m_listBox1 = nullptr;
    QComboBox* m_comboBoxPlantilla = nullptr;
    QLabel* m_labelNombre = nullptr;
    QLabel* m_labelPlanFec1 = nullptr;
    QLabel* m_labelPlanFec2 = nullptr;
};

}  // namespace app
