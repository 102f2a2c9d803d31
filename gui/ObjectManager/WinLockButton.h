#pragma once
// The lock button of the property pages: a push button that shows a closed
// padlock while it is checked and an open one while it is not. The pages
// make it checkable and give it its size, tooltip and first icon.

#include <QPushButton>

class WinLockButton : public QPushButton {
    Q_OBJECT
public:
    explicit WinLockButton(QWidget* parent = nullptr);

public slots:
    void slotToggled(bool checked);
};
