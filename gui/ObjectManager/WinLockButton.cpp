#include "gui/ObjectManager/WinLockButton.h"

#include <QIcon>

WinLockButton::WinLockButton(QWidget* parent) : QPushButton(parent) {
    connect(this, &QPushButton::toggled, this, &WinLockButton::slotToggled);
}

void WinLockButton::slotToggled(bool checked) {
    setIcon(QIcon(checked ? QStringLiteral(":/Tiravel_Icons/Tiravel_Icons/locked.png")
                          : QStringLiteral(":/Tiravel_Icons/Tiravel_Icons/unlocked.png")));
}
