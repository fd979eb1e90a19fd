// Qt's own file dialogs in Spanish whatever the system's language: the words Debian's Spanish
// translation of Qt lacks, and the dates and sizes of the detail view, which Qt writes in the
// system's locale and not in the program's.
#pragma once

#include <QStyledItemDelegate>
#include <QTranslator>

class QFileDialog;

namespace app {

// Answers the few texts of Qt's file dialogs that qtbase_es.qm leaves in English ("Folder" in the
// type column); installed after Qt's own translator, it is asked first.
class MissingSpanishTexts : public QTranslator {
public:
    using QTranslator::QTranslator;
    QString translate(const char* context, const char* sourceText, const char* disambiguation = nullptr,
                      int n = -1) const override;
    bool isEmpty() const override { return false; }
};

// The detail view's dates and sizes written in the program's locale (Spanish).
class FileDetailsDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // What the view shows at `index`, when it is a date or a size of a QFileSystemModel; otherwise
    // a null string (the model's own text stands).
    static QString shownText(const QModelIndex& index);

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

// The program's locale (Spanish, Spain) for everything Qt writes, and the texts above.
void speakSpanish(QApplication& application);
// The dates and sizes of one of our file dialogs.
void speakSpanish(QFileDialog& dialog);

}  // namespace app
