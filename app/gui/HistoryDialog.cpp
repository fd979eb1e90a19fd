// The history dialog drawn with Qt.
#include "app/gui/HistoryDialog.h"

#include "app/model/WindowTexts.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace app {

// The dialog returns no value itself; the caller reads the chosen row through `chosen` after
// `exec`.
HistoryDialog::HistoryDialog(const QString& intro, const QStringList& entries, QWidget* parent) : QDialog(parent) {
    setObjectName("Historial");
    setWindowTitle(QString(kApplicationTitle) + " - Historial");
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(intro, this);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);  // a folder can be copied from it
    layout->addWidget(label);
    m_list = new QListWidget(this);
    m_list->setObjectName("ListaHistorial");
    // Rows are added in the given order, so a row number is also the index into `entries`.
    m_list->addItems(entries);
    m_list->setMinimumSize(640, 240);
    layout->addWidget(m_list);
    auto* buttons = new QDialogButtonBox(this);
    m_restore = buttons->addButton("Restaurar…", QDialogButtonBox::AcceptRole);
    m_restore->setObjectName("BRestaurar");
    // Restaurar… only becomes usable once a row is current.
    m_restore->setEnabled(false);
    QPushButton* close = buttons->addButton("Cerrar", QDialogButtonBox::RejectRole);
    close->setObjectName("BCerrar");
    close->setDefault(true);
    // The list would take the focus and choose its first entry: Enter must close, not restore.
    close->setFocus();
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // `currentRowChanged` gives −1 when no row is current, which disables the button again.
    connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) { m_restore->setEnabled(row >= 0); });
    // Activating an entry, by a double click or by Enter on it, accepts the dialog at once with
    // that row.
    connect(m_list, &QListWidget::itemActivated, this, [this] { accept(); });
}

// Gives no entry when the dialog was closed or rejected, or when it was accepted with no current
// row.
std::optional<std::size_t> HistoryDialog::chosen() const {
    if (result() != QDialog::Accepted || m_list->currentRow() < 0) return std::nullopt;
    return static_cast<std::size_t>(m_list->currentRow());
}

}  // namespace app
