#include "gui/Properties/ListPageEdits.h"

#include "LCGeoObj/Commands.h"
#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/LCGeoObject.h"
#include "UtilsLib/QtUndoStack.h"
#include "geometry/core/KexUtils.h"
#include "gui/ObjectManager/WinLockButton.h"
#include "gui/Properties/ValueWidgets.h"
#include "gui/Widgets/SmallWidgets.h"

#include <QSignalBlocker>
#include <QUndoStack>

#include <algorithm>
#include <cmath>

ListPageEdits::ListPageEdits(QObject* page, QString undoText) : page_(page), undoText_(std::move(undoText)) {}

void ListPageEdits::setObjects(const std::vector<LCGeoObject*>& objects) {
    ids_.clear();
    for (LCGeoObject* o : objects)
        if (o) ids_.push_back(o->id());
    last_ = 0;
}

std::vector<LCGeoObject*> ListPageEdits::objects() const {
    std::vector<LCGeoObject*> out;
    GeoObjectManager* gom = GeoObjectManager::instance();
    for (LCGUID id : ids_)
        if (LCGeoObject* o = gom->findObjectById(id)) out.push_back(o);
    return out;
}

void ListPageEdits::watch(QUndoStack* stack) {
    if (stack == watched_) return;
    watched_ = stack;
    QObject::connect(stack, &QUndoStack::indexChanged, page_, [this, stack](int index) {
        if (stack == watched_ && !pushing_ && index != commandIndex_) last_ = 0;
    });
}

void ListPageEdits::beginChange(int attribute, const QString& name) {
    if (attribute == last_) return;
    pushStep(name);
    last_ = attribute;
}

bool ListPageEdits::change(int attribute, const QString& name) {
    if (filling) return false;
    beginChange(attribute, name);
    return true;
}

void ListPageEdits::pushStep(const QString& name) {
    QtUndoStack* undo = QtUndoStack::instance();
    if (!undo) return;
    watch(undo->stack());
    auto* step = new CmdGomChanged(undoText_.arg(name));
    step->setBefore(GeoObjectManager::instance()->createMemento());
    pushing_ = true;
    undo->push(step);
    pushing_ = false;
    commandIndex_ = undo->stack()->index();
}

void ListPageEdits::setLocked(bool on) {
    for (LCGeoObject* o : objects()) {
        o->setLocked(on);
        o->setModified(true);
    }
    GeoObjectManager::instance()->setModified(true);
}

void ListPageEdits::showLock(WinLockButton* button, bool mixed, bool locked) {
    if (mixed) {
        button->setMixed();
        return;
    }
    // The checked state itself, so that the next click toggles from it.
    const QSignalBlocker block(button);
    button->setChecked(locked);
    button->slotToggled(locked);
}

namespace {

// Leaves the mixed state as a user's change would, with the range back.
void unmix(WinSpinBox* box) {
    if (box->isMixed()) box->slotValueChanged(box->minimum() + 1);
}

}  // namespace

void ListPageEdits::showValue(WinSpinBox* box, bool mixed, double value) {
    if (mixed) {
        box->setMixed();
        return;
    }
    unmix(box);
    // Rounded to the nearest: a stored 0.3 shows as 70, not 69. Not a
    // number shows the minimum.
    const double shown = std::isfinite(value) ? std::round(value) : box->minimum();
    box->setValue(static_cast<int>(std::clamp<double>(shown, box->minimum(), box->maximum())));
}

void ListPageEdits::setRange(WinSpinBox* box, int minimum, int maximum) {
    unmix(box);
    box->setRange(minimum, maximum);
}

void ListPageEdits::showEntry(WinComboBox* box, bool mixed, int entry) {
    if (mixed) {
        box->setMixed();
        return;
    }
    if (box->isMixed())
        box->slotValueChanged(entry + 1);
    else
        box->setCurrentIndex(entry);
}

void ListPageEdits::showColor(QColorPickFrame* frame, bool mixed, const RGBAColor& c) {
    if (mixed) {
        frame->setUndefined();
        return;
    }
    auto byte = [](float v) { return std::clamp(static_cast<int>(v * 255.0f + 0.5f), 0, 255); };
    frame->setColor(QColor(byte(c.r), byte(c.g), byte(c.b), 255));
}

RGBAColor ListPageEdits::frameColor(const QColorPickFrame* frame) {
    const QColor c = frame->color();
    return rgbBytesToColor(c.red(), c.green(), c.blue());
}

int ListPageEdits::entryOf(const WinComboBox* box) {
    // The box has left its mixed state by now and made the chosen real entry
    // current; the blank chosen leaves none (-1).
    return box->isMixed() ? -1 : box->currentIndex();
}

bool ListPageEdits::sameColor(const RGBAColor& a, const RGBAColor& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}
