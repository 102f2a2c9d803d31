#pragma once
// The lock button of the property pages: a push button that shows a closed
// padlock while it is checked and an open one while it is not. For a
// selection of objects of which only some are locked it is mixed: not
// pressed, with a half-closed padlock, until it is toggled. The pages make it
// checkable and give it its size, tooltip and first icon.

#include <QPushButton>

class WinLockButton : public QPushButton {
    Q_OBJECT
public:
    explicit WinLockButton(QWidget* parent = nullptr);

    // Nothing when already mixed.
    void setMixed();
    bool isMixed() const { return mixed_; }

public slots:
    void slotToggled(bool checked);

private:
    bool mixed_ = false;
};
