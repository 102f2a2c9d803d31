#include "gui/ObjectManager/WinLockButton.h"

#include <QIcon>
#include <QSignalBlocker>

WinLockButton::WinLockButton(QWidget* parent) : QPushButton(parent) {
    connect(this, &QPushButton::toggled, this, &WinLockButton::slotToggled);
}

void WinLockButton::setMixed() {
    if (mixed_) return;
    // Not pressed: neither down nor checked, so the next click locks all.
    {
        const QSignalBlocker block(this);
        setChecked(false);
    }
    setDown(false);
    setIcon(QIcon(QStringLiteral(":/Tiravel_Icons/Tiravel_Icons/mixed_locked.png")));
    mixed_ = true;
}

void WinLockButton::slotToggled(bool checked) {
    mixed_ = false;
    setIcon(QIcon(checked ? QStringLiteral(":/Tiravel_Icons/Tiravel_Icons/locked.png")
                          : QStringLiteral(":/Tiravel_Icons/Tiravel_Icons/unlocked.png")));
}
