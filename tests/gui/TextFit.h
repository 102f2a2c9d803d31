#pragma once
// Whether a shown window's labels, buttons and check boxes show their whole
// text at the window's present size: a label that wraps needs the height its
// width asks for, any other text its size hint's width (and height).

#include <QAbstractButton>
#include <QLabel>
#include <QStringList>
#include <QWidget>

namespace test {

inline QStringList clippedTexts(const QWidget& window) {
    QStringList clipped;
    const auto report = [&](const QWidget* w, const QString& text) {
        clipped << QStringLiteral("%1 \"%2\": %3 x %4, needs %5 x %6")
                       .arg(w->objectName(), text.left(40))
                       .arg(w->width())
                       .arg(w->height())
                       .arg(w->sizeHint().width())
                       .arg(w->hasHeightForWidth() ? w->heightForWidth(w->width()) : w->sizeHint().height());
    };
    for (const QLabel* label : window.findChildren<QLabel*>()) {
        if (!label->isVisible() || label->text().isEmpty() || !label->pixmap().isNull()) continue;
        if (label->wordWrap()) {
            // The width of its longest word at least, and the height its width asks for.
            if (label->height() < label->heightForWidth(label->width()) ||
                label->width() < label->minimumSizeHint().width())
                report(label, label->text());
        } else if (label->width() < label->sizeHint().width() || label->height() < label->sizeHint().height()) {
            report(label, label->text());
        }
    }
    for (const QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
        if (!button->isVisible() || button->text().isEmpty()) continue;
        if (button->width() < button->sizeHint().width() || button->height() < button->sizeHint().height())
            report(button, button->text());
    }
    return clipped;
}

}  // namespace test
