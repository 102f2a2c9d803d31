/*
 * The two classes give a dialog and a plain widget the same signals and handlers. The key, hide
 * and resize handlers emit a signal and do not call the Qt base handler, so a subclass that needs
 * Qt's own reaction has to call it itself.
 */
#pragma once
// Base dialog and base widget that turn their key presses, hiding and
// resizing into signals, so that owners react without subclassing.

#include <QDialog>
#include <QWidget>

class EnhDialog : public QDialog {
    Q_OBJECT
public:
    explicit EnhDialog(QWidget* parent = nullptr, Qt::WindowFlags flags = {});

signals:
    void sigWidgetHide();
    void sigWidgetResize(QSize size);
    void sigGotFocus(QWidget* widget);
    // The event exists only while it is handled, so receivers need a direct connection. It is
    // ignored after the emit, which undoes an accept() by a receiver.
    void sigKeyEvent(QEvent* event);

protected:
    // Without QDialog's handler Escape does not reject the dialog.
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
};

class EnhWidget : public QWidget {
    Q_OBJECT
public:
    explicit EnhWidget(QWidget* parent = nullptr, const char* name = nullptr, Qt::WindowFlags flags = {});

signals:
    void sigWidgetHide();
    void sigWidgetResize(QSize size);
    void sigGotFocus(QWidget* widget);
    void sigKeyEvent(QEvent* event);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
};
