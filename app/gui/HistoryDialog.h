// The history dialog: what the runs replaced, one line each, and a button to restore the chosen
// one. Closing it, or pressing Restaurar… with nothing chosen, restores nothing.
#pragma once

#include <QDialog>
#include <QStringList>

#include <cstddef>
#include <optional>

class QListWidget;
class QPushButton;

namespace app {

class HistoryDialog : public QDialog {
    Q_OBJECT
public:
    HistoryDialog(const QString& intro, const QStringList& entries, QWidget* parent = nullptr);

    // The entry chosen when the dialog was accepted.
    std::optional<std::size_t> chosen() const;

private:
    QListWidget* m_list = nullptr;
    QPushButton* m_restore = nullptr;
};

}  // namespace app
