/*
 * Keeps lines_ and the combo box parallel, so one index serves both. A new entry, chosen by hand
 * or by a step button, reaches updateForLine() through the combo box's signal. attachLineChooser()
 * must run before fillPathList(), because the widgets are null until then.
 */
#include "gui/ObjectManager/LineListDialog.h"

#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/Path.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>

#include <algorithm>

void LineListDialog::attachLineChooser(QComboBox* combo, QAbstractButton* before, QAbstractButton* after) {
    combo_ = combo;
    before_ = before;
    after_ = after;
    connect(combo_, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &LineListDialog::slotSelectionChanged);
    connect(before_, &QAbstractButton::clicked, this, &LineListDialog::slotBefore);
    connect(after_, &QAbstractButton::clicked, this, &LineListDialog::slotAfter);
}

// This does not loop: setValue() emits only when the value really changes, so the echo ends after
// one round.
void LineListDialog::coupleBothWays(QSlider* slider, QSpinBox* spin) {
    connect(slider, &QSlider::valueChanged, spin, &QSpinBox::setValue);
    connect(spin, qOverload<int>(&QSpinBox::valueChanged), slider, &QSlider::setValue);
}

Path* LineListDialog::chosenLine() const {
    // The range check covers the -1 of an empty combo box and an index left over from a longer
    // list.
    return chosen_ >= 0 && chosen_ < lines_.size() ? lines_[chosen_].second : nullptr;
}

bool LineListDialog::fillPathList() {
    lines_.clear();
    {
        // Otherwise the first item added would emit currentIndexChanged and run updateForLine() on
        // a half-filled list.
        const QSignalBlocker block(combo_);
        combo_->clear();
        for (LCGeoObject* o : GeoObjectManager::instance()->allObjects())
            if (o && o->geoObjectType() == 1 && static_cast<Path*>(o)->pathDrawType() == Path::kLine) {
                lines_.append({o->name(), static_cast<Path*>(o)});
                combo_->addItem(o->name());
            }
    }
    if (lines_.isEmpty()) return false;
    int index = 0;
    for (LCGeoObject* o : GeoObjectManager::instance()->selectedObjects()) {
        const auto it =
            std::find_if(lines_.begin(), lines_.end(), [o](const auto& e) { return e.second == o; });
        if (it != lines_.end()) {
            index = static_cast<int>(it - lines_.begin());
            break;
        }
    }
    {
        // Blocked so that the update runs exactly once, through the call below, even if the index
        // stays the same.
        const QSignalBlocker block(combo_);
        combo_->setCurrentIndex(index);
    }
    updateForLine();
    return true;
}

void LineListDialog::updateStepButtons() {
    // An override of updateForLine() must still call this, or chosen_ goes stale.
    chosen_ = combo_->currentIndex();
    before_->setEnabled(chosen_ > 0);
    after_->setEnabled(chosen_ < lines_.size() - 1);
}

void LineListDialog::slotSelectionChanged(int) { updateForLine(); }
void LineListDialog::slotBefore() { stepBy(-1); }
void LineListDialog::slotAfter() { stepBy(1); }

// Never beyond the ends: the combo box would be left without an entry.
void LineListDialog::stepBy(int delta) {
    const int index = combo_->currentIndex() + delta;
    if (index >= 0 && index < combo_->count()) combo_->setCurrentIndex(index);
}
