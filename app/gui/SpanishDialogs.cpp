// Spanish in Qt's file dialogs where Qt's translation and its use of the system's locale fall short.
#include "app/gui/SpanishDialogs.h"

#include <QApplication>
#include <QDateTime>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLibraryInfo>
#include <QLocale>

#include <cstring>

namespace app {
namespace {

// The QFileSystemModel's columns: name, size, type, date modified.
constexpr int kSizeColumn = 1;
constexpr int kDateColumn = 3;

}  // namespace

// Looks up the exact context and English text in the small table below; a match gives the Spanish
// text, anything else a null string, so Qt goes on to ask the translators installed before this
// one.
QString MissingSpanishTexts::translate(const char* context, const char* sourceText, const char*, int) const {
    struct Text { const char* context; const char* english; const char* spanish; };
    static const Text texts[] = {
        {"QAbstractFileIconProvider", "Folder", "Carpeta"},
        {"QAbstractFileIconProvider", "Drive", "Unidad"},
        {"QAbstractFileIconProvider", "File", "Archivo"},
        {"QAbstractFileIconProvider", "Shortcut", "Acceso directo"},
    };
    // Without a context or a text nothing can match, so Qt's own translation stands.
    if (context == nullptr || sourceText == nullptr) return {};
    for (const Text& t : texts)
        if (std::strcmp(context, t.context) == 0 && std::strcmp(sourceText, t.english) == 0)
            return QString::fromUtf8(t.spanish);
    return {};
}

QString FileDetailsDelegate::shownText(const QModelIndex& index) {
    const auto* model = qobject_cast<const QFileSystemModel*>(index.model());
    if (model == nullptr) return {};
    // A default-built QLocale takes whatever QLocale::setDefault last set, so these texts are
    // Spanish only after speakSpanish(QApplication&) has run.
    const QLocale spanish;  // the program's default locale
    if (index.column() == kDateColumn) return spanish.toString(model->lastModified(index), QLocale::ShortFormat);
    // Folders keep the model's own text in the size column: the null result below leaves it
    // untouched.
    if (index.column() == kSizeColumn && !model->isDir(index)) return spanish.formattedDataSize(model->size(index));
    return {};
}

void FileDetailsDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    if (const QString text = shownText(index); !text.isNull()) option->text = text;
}

void speakSpanish(QApplication& application) {
    const QLocale spanish(QLocale::Spanish, QLocale::Spain);
    QLocale::setDefault(spanish);
    auto* translator = new QTranslator(&application);
    // If qtbase_es.qm cannot be loaded, Qt's texts stay in English, but the table below is still
    // installed.
    if (translator->load(spanish, "qtbase", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(translator);
    // Installed last, so Qt asks it before the qtbase translator.
    QApplication::installTranslator(new MissingSpanishTexts(&application));
}

void speakSpanish(QFileDialog& dialog) {
    // Parented to the dialog, the delegate is deleted with it.
    dialog.setItemDelegate(new FileDetailsDelegate(&dialog));
}

}  // namespace app
