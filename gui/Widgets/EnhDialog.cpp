#include "gui/Widgets/EnhDialog.h"

#include <QKeyEvent>
#include <QResizeEvent>

namespace {

// The behaviour both bases share: a key press is reported and then left
// ignored, so that it also reaches the parent; hiding is reported unless the
// window is being minimised; resizing is reported with the new size.
template <class Window>
void reportKey(Window* w, QKeyEvent* event) {
    emit w->sigKeyEvent(event);
    event->ignore();
}

template <class Window>
void reportHide(Window* w) {
    if (!w->isMinimized()) emit w->sigWidgetHide();
}

}  // namespace

EnhDialog::EnhDialog(QWidget* parent, Qt::WindowFlags flags) : QDialog(parent, flags) {}

void EnhDialog::keyPressEvent(QKeyEvent* event) { reportKey(this, event); }
void EnhDialog::focusInEvent(QFocusEvent*) {}
void EnhDialog::focusOutEvent(QFocusEvent*) {}
void EnhDialog::resizeEvent(QResizeEvent* event) { emit sigWidgetResize(event->size()); }
void EnhDialog::showEvent(QShowEvent*) {}
void EnhDialog::hideEvent(QHideEvent*) { reportHide(this); }

EnhWidget::EnhWidget(QWidget* parent, const char*, Qt::WindowFlags flags) : QWidget(parent, flags) {}

void EnhWidget::keyPressEvent(QKeyEvent* event) { reportKey(this, event); }
void EnhWidget::focusInEvent(QFocusEvent*) {}
void EnhWidget::focusOutEvent(QFocusEvent*) {}
void EnhWidget::resizeEvent(QResizeEvent* event) { emit sigWidgetResize(event->size()); }
void EnhWidget::showEvent(QShowEvent*) {}
void EnhWidget::hideEvent(QHideEvent*) { reportHide(this); }
