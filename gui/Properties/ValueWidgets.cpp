/*
 * Keeps the mixed state as one extra value below a spin box's range or one extra entry at the top
 * of a combo box, and removes it on the first change.
 */
#include "gui/Properties/ValueWidgets.h"

WinSpinBox::WinSpinBox(QWidget* parent) : QSpinBox(parent) {
    connect(this, qOverload<int>(&QSpinBox::valueChanged), this, &WinSpinBox::slotValueChanged);
}

void WinSpinBox::setMixed() {
    if (mixed_) return;
    const int m = minimum();
    setMinimum(m - 1);
    setSpecialValueText(QStringLiteral(" "));
    setValue(m - 1);
    // Set only now, so the change above does not count as the user's.
    mixed_ = true;
}

void WinSpinBox::slotValueChanged(int value) {
    if (!mixed_) return;
    // Cleared first, because the calls below can emit valueChanged and re-enter this slot.
    mixed_ = false;
    setMinimum(minimum() + 1);
    setSpecialValueText(QString());
    setValue(value);
}

WinComboBox::WinComboBox(QWidget* parent) : QComboBox(parent) {
    connect(this, qOverload<int>(&QComboBox::activated), this, &WinComboBox::slotValueChanged);
}

void WinComboBox::setMixed() {
    if (mixed_) return;
    insertItem(0, QStringLiteral(" "));
    setCurrentIndex(0);
    mixed_ = true;
}

void WinComboBox::slotValueChanged(int index) {
    if (!mixed_) return;
    mixed_ = false;
    removeItem(0);
    // Picking index 3 gives entry 2 once the blank is gone.
    setCurrentIndex(index - 1);
}
