/*
 * Builds the pieces both windows share: a proxy style that adds a dotted focus frame to push
 * buttons, the fixed dialog frame, fonts sized in pixels and placed word-wrapped labels.
 * setFixedDialogFrame uses pixelFont for the forms' default font, and showKeyboardFocusOnButtons
 * installs the style for the whole application.
 */
#include "app/gui/FormControls.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOptionButton>
#include <QWidget>

namespace app {
namespace {

class FocusFrameStyle : public QProxyStyle {
public:
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        // The style draws the button as usual first; the focus frame then goes over it.
        QProxyStyle::drawControl(element, option, painter, widget);
        // Only a push button that has the focus gets the frame; every other control is left as the
        // base style draws it.
        if (element != CE_PushButton || !(option->state & State_HasFocus)) return;
        // The painter is shared with the rest of the drawing, so its pen and brush are restored
        // afterwards.
        painter->save();
        QPen pen(option->palette.color(QPalette::ButtonText), 1, Qt::DotLine);
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        // For an 89×25 button the frame runs from (3,3) to (84,20), inside the button's edge.
        painter->drawRect(option->rect.adjusted(3, 3, -4, -4));
        painter->restore();
    }
};

}  // namespace

void showKeyboardFocusOnButtons() {
    QApplication::setStyle(new FocusFrameStyle);  // the application owns it
}

void setFixedDialogFrame(QWidget* window, QSize size) {
    // The flags replace all window flags, so there are no minimise or maximise buttons, only the
    // title and close.
    window->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    window->setFixedSize(size);
    window->setFont(pixelFont("MS Sans Serif", 11, false));
}

QFont pixelFont(const char* family, int pixels, bool bold, bool italic, bool underline) {
    QFont font(family);
    font.setPixelSize(pixels);
    font.setBold(bold);
    font.setItalic(italic);
    font.setUnderline(underline);
    return font;
}

QLabel* label(QWidget* parent, const char* name, const QString& text, QRect geometry,
              const QFont& font, const char* colour) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setGeometry(geometry);
    l->setFont(font);
    l->setWordWrap(true);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    if (colour != nullptr) l->setStyleSheet(QString("color: %1;").arg(colour));
    return l;
}

}  // namespace app
