#include "gui/EnhDialog.h"

#include <QKeyEvent>
#include <QResizeEvent>

// A key press is reported and then left ignored, so that it also reaches the
// parent. Hiding is reported unless the window is being minimised.

EnhDialog::EnhDialog(QWidget* parent, Qt::WindowFlags flags) : QDialog(parent, flags) {}

void EnhDialog::keyPressEvent(QKeyEvent* event) {
    emit sigKeyEvent(event);
    event->ignore();
}
void EnhDialog::focusInEvent(QFocusEvent*) {}
void EnhDialog::focusOutEvent(QFocusEvent*) {}
void EnhDialog::resizeEvent(QResizeEvent* event) { emit sigWidgetResize(event->size()); }
void EnhDialog::showEvent(QShowEvent*) {}
void EnhDialog::hideEvent(QHideEvent*) {
    if (!isMinimized()) emit sigWidgetHide();
}

EnhWidget::EnhWidget(QWidget* parent, const char*, Qt::WindowFlags flags) : QWidget(parent, flags) {}

void EnhWidget::keyPressEvent(QKeyEvent* event) {
    emit sigKeyEvent(event);
    event->ignore();
}
void EnhWidget::focusInEvent(QFocusEvent*) {}
void EnhWidget::focusOutEvent(QFocusEvent*) {}
void EnhWidget::resizeEvent(QResizeEvent* event) { emit sigWidgetResize(event->size()); }
void EnhWidget::showEvent(QShowEvent*) {}
void EnhWidget::hideEvent(QHideEvent*) {
    if (!isMinimized()) emit sigWidgetHide();
}
