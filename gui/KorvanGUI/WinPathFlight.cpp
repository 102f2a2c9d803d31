/*
 * Turns the dialog's controls into calls on the one FlightManager and shows the manager's position
 * on the slider. The chosen line is held in a guard and handed to the manager in the same step,
 * while the combo box holds names only, which are looked up in the project when needed. Stopping,
 * whether by the manager's signal or by hiding the dialog, runs through slotDeactivateFlight,
 * which resets the button, the position and the line choice.
 */
#include "gui/KorvanGUI/WinPathFlight.h"

#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/Path.h"
#include "gui/KorvanGUI/FlightManager.h"
#include "gui/Widgets/MainWindowAccess.h"

namespace {

// Objects reporting this type are cast to Path, so it must be the value that lines return from
// geoObjectType().
constexpr int kLineType = 1;

// The project's line of that name (names are unique in a project).
Path* lineNamed(const QString& name) {
    GeoObjectManager* gom = GeoObjectManager::instance();
    const int n = gom->objectCount();
    for (int i = 0; i < n; ++i) {
        LCGeoObject* object = gom->objectAt(i);
        if (object && object->geoObjectType() == kLineType && object->name() == name)
            return static_cast<Path*>(object);
    }
    return nullptr;
}

}  // namespace

WinPathFlight::WinPathFlight(QWidget* parent, Qt::WindowFlags flags) : QDialog(parent, flags) {
    setupUi(this);
    FlightManager* manager = FlightManager::instance();
    connect(manager, &FlightManager::sigSetPosition, this, &WinPathFlight::slotPosition);
    connect(manager, &FlightManager::sigDeactivateFlight, this, &WinPathFlight::slotDeactivateFlight);
    connect(flyButton, &QPushButton::toggled, this, &WinPathFlight::slotFly);
    connect(positionSlider, &QSlider::valueChanged, this, &WinPathFlight::slotPositionChanged);
    connect(heightSlider, &QSlider::valueChanged, this, &WinPathFlight::slotHeightChanged);
    connect(speedSlider, &QSlider::valueChanged, this, &WinPathFlight::slotSpeedChanged);
    connect(comboPath, qOverload<int>(&QComboBox::activated), this, &WinPathFlight::slotPathChanged);
    connect(cbContinue, &QCheckBox::stateChanged, this, &WinPathFlight::slotContinueFlight);
    connect(cbConstantHeight, &QCheckBox::stateChanged, this, &WinPathFlight::slotConstantHeight);
    fillLineList(true);
}

Path* WinPathFlight::chosenLine() const { return static_cast<Path*>(chosen_.get()); }

// Guard and manager are set together, so a null line clears both.
void WinPathFlight::choose(Path* line) {
    chosen_.reset(line);
    FlightManager::instance()->setLine(line);
}

void WinPathFlight::fillLineList(bool preferSelection) {
    // Read before clear(), which drops the current entry.
    const bool hadCurrent = comboPath->currentIndex() >= 0;
    QString remembered = hadCurrent ? comboPath->currentText() : QString();
    comboPath->clear();

    GeoObjectManager* gom = GeoObjectManager::instance();
    const int n = gom->objectCount();
    for (int i = 0; i < n; ++i) {
        const LCGeoObject* object = gom->objectAt(i);
        if (object && object->geoObjectType() == kLineType) comboPath->addItem(object->name());
    }
    if (comboPath->count() == 0) {
        choose(nullptr);
        return;
    }

    comboPath->setCurrentIndex(0);
    if (preferSelection) {
        const QList<LCGeoObject*> selected = gom->selectedObjects();
        // Two or more selected objects express no preference, nor does a single object of another
        // type.
        if (selected.size() == 1 && selected.front()->geoObjectType() == kLineType) {
            const int index =
                comboPath->findText(selected.front()->name(), Qt::MatchExactly | Qt::MatchCaseSensitive);
            if (index >= 0) {
                comboPath->setCurrentIndex(index);
                remembered = comboPath->currentText();
            }
        }
    }
    // activated is emitted for the user's picks only, so setCurrentIndex never reaches
    // slotPathChanged and the line has to be chosen here.
    if (hadCurrent || (preferSelection && !remembered.isEmpty())) {
        choose(lineNamed(remembered));
        const int index = comboPath->findText(remembered, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (index >= 0) comboPath->setCurrentIndex(index);
    }
}

void WinPathFlight::showAtParent() {
    if (QWidget* parent = parentWidget()) move(parent->pos() + QPoint(10, 9));
    fillLineList(true);
    show();
}

// Starting without a line does nothing. The 3D view comes up before the flight is activated, and
// the combo box is locked until the flight ends, so the user cannot switch lines on the way.
void WinPathFlight::slotFly(bool on) {
    Path* line = chosenLine();
    if (on && !line) return;
    if (on) {
        if (MainWindowAccess* main = MainWindowAccess::current()) main->show3DView();
    }
    FlightManager* manager = FlightManager::instance();
    manager->setActive(on);
    manager->setLine(line);
    comboPath->setEnabled(!on);
}

void WinPathFlight::slotDeactivateFlight() {
    // Unchecking a pressed button emits toggled, so slotFly(false) stops the manager; an unpressed
    // button emits nothing.
    flyButton->setChecked(false);
    if (positionSlider->value() == 0)
        slotPositionChanged(0);  // the slider does not move, the position still returns to the start
    else
        positionSlider->setValue(0);
    comboPath->setEnabled(true);
}

void WinPathFlight::slotPositionChanged(int value) { FlightManager::instance()->setPositionPercent(value); }

// Moving the slider emits valueChanged and so reports the position back to the manager; an equal
// value emits nothing, which ends the circle.
void WinPathFlight::slotPosition(int value) { positionSlider->setValue(value); }

void WinPathFlight::slotSpeedChanged(int value) { FlightManager::instance()->setSpeed(value); }

void WinPathFlight::slotHeightChanged(int value) { FlightManager::instance()->setHeight(value); }

void WinPathFlight::slotMinimalChanged(int value) { FlightManager::instance()->setMinimal(value); }

void WinPathFlight::slotConstantHeight(int state) {
    // The state is a Qt::CheckState, where 0 is unchecked; any other state counts as on.
    FlightManager::instance()->setConstantHeight(state != 0);
}

void WinPathFlight::slotContinueFlight(int state) { FlightManager::instance()->setEndless(state != 0); }

// Without the selection's preference, the entry that was current is looked up again by its name.
void WinPathFlight::slotPathListChanged() { fillLineList(false); }

void WinPathFlight::slotPathChanged(int index) {
    if (index < 0 || index >= comboPath->count()) return;
    choose(lineNamed(comboPath->itemText(index)));
}

// However the dialog gets hidden, the flight is stopped and reset before sigClosed goes out.
void WinPathFlight::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    slotDeactivateFlight();
    emit sigClosed();
}
