#pragma once
// The ribbon's widgets: the tab widget, the framed button group, the large
// button with its own application-wide key and a width fitted to its text,
// and the link that keeps a toggle button and a view window's toggle action
// in the same state.

#include <QGroupBox>
#include <QKeySequence>
#include <QTabWidget>
#include <QToolButton>

class QAction;
class QShortcut;

class LCButton : public QToolButton {
    Q_OBJECT
    Q_PROPERTY(QString fullTitle READ fullTitle WRITE setFullTitle)
public:
    explicit LCButton(QWidget* parent = nullptr);

    // Sets the text and fits the preferred width to it: the wider of its two
    // lines + 12, at least 44.
    void setText(const QString& text);
    QString fullText() const { return fullText_; }
    int preferredWidth() const { return width_; }
    bool isShortened() const { return shortened_; }

    // The button's own key, application-wide; its shortcut object is a child
    // of the button's top-level window.
    void setShortcut(const QKeySequence& key);
    QShortcut* buttonShortcut() const { return shortcut_; }

    void setFullTitle(const QString& title) { fullTitle_ = title; }
    QString fullTitle() const { return fullTitle_; }

    // The rich tooltip: the key line with German key names, the heading and
    // the button's own tooltip.
    QString toolTipText() const;
    // A key text with German key names: Ctrl+Alt+S -> "&lt;AltGr&gt;+&lt;S&gt;".
    static QString germanKeyText(const QKeySequence& key);
    // The heading derived from a two-line button text.
    static QString headingOf(const QString& text);

    QSize sizeHint() const override;

public slots:
    // The key acts as a click: a checkable button toggles, then clicked(false)
    // is emitted. A disabled checkable button ignores its key; a disabled
    // plain button still reports it (its command checks the button state).
    void slotKeyTriggered();

protected:
    bool event(QEvent* e) override;
    // Return and Enter run the focused button like Space.
    void keyPressEvent(QKeyEvent* e) override;

private:
    QString fullText_;
    QShortcut* shortcut_ = nullptr;
    int width_ = 0;
    bool shortened_ = false;
    QString fullTitle_;
};

// A group of ribbon buttons; it shows flat while the mouse is over it.
class LCGroup : public QGroupBox {
    Q_OBJECT
public:
    explicit LCGroup(QWidget* parent = nullptr);
    LCGroup(const QString& title, QWidget* parent = nullptr);

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
};

class LCRibbon : public QTabWidget {
    Q_OBJECT
public:
    explicit LCRibbon(QWidget* parent = nullptr) : QTabWidget(parent) {}
};

// Keeps a checkable button and a checkable action in step. A toggle of the
// button is mirrored to the action; a toggle of the action is mirrored to an
// enabled button (with sigToggled and sigChanged), and undone while the
// button is disabled.
class Link2ToggleAction : public QObject {
    Q_OBJECT
public:
    Link2ToggleAction(QAbstractButton* button, QAction* action);

signals:
    void sigToggled(bool checked);
    void sigChanged();

public slots:
    void slotActionToggled(bool checked);
    void slotButtonToggled(bool checked);

private:
    QAbstractButton* button_;
    QAction* action_;
};
