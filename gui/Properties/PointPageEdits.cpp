#include "gui/Properties/PointPageEdits.h"

#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/POI.h"
#include "app/ConfigManager.h"
#include "app/Product.h"
#include "app/Prompt.h"
#include "geometry/core/KexUtils.h"
#include "gui/ObjectManager/WinAnnotationsProperties.h"
#include "gui/ObjectManager/WinLockButton.h"
#include "gui/Properties/WinSliderEx.h"
#include "gui/Widgets/SmallWidgets.h"
#include "gui/Widgets/MainWindowAccess.h"
#include "gui/Widgets/WinCoordinateWidget.h"

#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>

#include <algorithm>
#include <cmath>

PointPageEdits::PointPageEdits(QWidget* page) : page_(page), linkFolder_(Product::getDocumentsDir()) {}

POI* PointPageEdits::point() const {
    if (!id_) return nullptr;
    LCGeoObject* o = GeoObjectManager::instance()->findObjectById(id_);
    return o && o->geoObjectType() == 0 ? static_cast<POI*>(o) : nullptr;
}

bool PointPageEdits::show(LCGeoObject* object) {
    if (!object || object->geoObjectType() != 0) return false;
    id_ = object->id();
    return true;
}

POI* PointPageEdits::editable() const { return filling_ ? nullptr : point(); }

void PointPageEdits::fill(const std::function<void(POI&)>& fill) {
    POI* p = point();
    if (!p) return;
    const bool was = filling_;
    filling_ = true;
    fill(*p);
    filling_ = was;
}

void PointPageEdits::setEnabled(const std::vector<QWidget*>& widgets, bool enabled) {
    for (QWidget* w : widgets)
        if (w) w->setEnabled(enabled);
}

void PointPageEdits::fillGeneral(const POI& p, const std::vector<QWidget*>& look) {
    c_.name->setText(p.name());
    c_.link->setText(p.link());
    c_.coords->setCoordinate(p.geoPosition().x, p.geoPosition().y);
    const bool locked = p.isLocked();
    c_.coords->setEditable(!locked);
    c_.pickButton->setEnabled(!locked);
    {
        const QSignalBlocker block(c_.lock);
        c_.lock->setChecked(locked);
        c_.lock->slotToggled(locked);
    }
    setEnabled({c_.link, c_.linkButton}, !locked);
    setEnabled(look, !locked);
}

void PointPageEdits::showPosition() {
    if (POI* p = point()) c_.coords->setCoordinate(p->geoPosition().x, p->geoPosition().y);
}

POI* PointPageEdits::rename() {
    POI* p = editable();
    if (!p) return nullptr;
    const QString text = c_.name->text();
    if (text == p->name()) return nullptr;
    const QString unique = GeoObjectManager::instance()->makeUniqueName(text);
    p->setNameUndoable(unique);
    c_.name->setText(unique);
    return p;
}

POI* PointPageEdits::changeLink() {
    POI* p = editable();
    if (!p) return nullptr;
    const QString text = c_.link->text();
    if (text == p->link()) return nullptr;
    p->setLinkUndoable(text);
    return p;
}

void PointPageEdits::pickLink() {
    POI* p = point();
    if (!p) return;
    const QString file = Prompt::current().openFileName(
        page_, QCoreApplication::translate("PointPageEdits", "Wähle eine Verknüpfung"), linkFolder_,
        QString());
    if (file.isEmpty()) return;
    linkFolder_ = QFileInfo(file).absolutePath();
    c_.link->setText(file);
    changeLink();
}

void PointPageEdits::openLink(const QString& fallback) {
    POI* p = point();
    if (!p) return;
    changeLink();
    const QString link = p->link().trimmed();
    WinAnnotationsProperties::openObjectLink(page_, link.isEmpty() ? fallback : link);
}

POI* PointPageEdits::setLocked(bool on) {
    POI* p = point();
    if (!p || on == p->isLocked()) return nullptr;
    p->setLocked(on);
    // Not an undo step, but part of the project: closing asks to save it.
    p->setModified(true);
    GeoObjectManager::instance()->setModified(true);
    return p;
}

POI* PointPageEdits::moveToTyped() {
    POI* p = editable();
    if (!p) return nullptr;
    const P2D typed(c_.coords->longitude(), c_.coords->latitude());
    if (typed.x == p->geoPosition().x && typed.y == p->geoPosition().y) return nullptr;
    p->setGeoPositionUndoable(typed);
    return p;
}

void PointPageEdits::setPicking(bool on) {
    if (MainWindowAccess* main = MainWindowAccess::current()) main->activatePicking(on);
    picking_ = on;
}

void PointPageEdits::pickedAt(POI& p) {
    // Unchecking the button ends the picking through the page's slot.
    c_.pickButton->setChecked(false);
    picking_ = false;
    c_.coords->setCoordinate(p.geoPosition().x, p.geoPosition().y);
}

POI* PointPageEdits::pick2D(const P2D& position) {
    POI* p = point();
    if (!p || !picking_) return nullptr;
    p->setPosition2DUndoable(position);
    pickedAt(*p);
    return p;
}

POI* PointPageEdits::pick3D(const P3D& position) {
    POI* p = point();
    if (!p || !picking_) return nullptr;
    p->setPosition3DUndoable(position.x, position.y, position.z);
    pickedAt(*p);
    return p;
}

void PointPageEdits::copyToClipboard() const {
    QGuiApplication::clipboard()->setText(c_.coords->coordinateText(), QClipboard::Clipboard);
}

POI* PointPageEdits::copy(const QString& name) {
    POI* p = point();
    if (!p) return nullptr;
    GeoObjectManager* gom = GeoObjectManager::instance();
    POI* twin = p->clone();
    gom->addObjectNamed(twin, name);
    twin->setSelected(true);
    gom->sendSigObjectListChanged();
    return twin;
}

void PointPageEdits::saveSettings() {
    ConfigManager* config = ConfigManager::instance();
    config->setChanged(true);
    // The window settings live in the same file: write them along.
    config->save(true);
}

int PointPageEdits::transparencyOf(double alpha, const bool& ok) {
    if (!ok || !(alpha >= 0.0 && alpha <= 1.0)) return 0;
    return static_cast<int>(std::floor((1.0 - alpha) * 100.0 + 0.5));
}

int PointPageEdits::percentOf(double factor, const bool& ok) {
    if (!ok || !std::isfinite(factor)) return 0;
    return static_cast<int>(std::lround(std::clamp(factor * 100.0, -1e9, 1e9)));
}

int PointPageEdits::arrowHeightOf(double distance, double signHeight, bool ok) {
    if (!ok || signHeight == 0.0) return 0;
    const double percent = distance / signHeight * 100.0;
    if (!std::isfinite(percent)) return 0;
    return static_cast<int>(std::lround(std::clamp(percent, -1e9, 1e9)));
}

void PointPageEdits::showColor(QColorPickFrame* frame, const RGBAColor& c, const bool& ok) {
    if (!ok || !frame) return;
    auto byte = [](float v) { return std::clamp(static_cast<int>(v * 255.0f + 0.5f), 0, 255); };
    frame->setColor(QColor(byte(c.r), byte(c.g), byte(c.b), 255));
}

RGBAColor PointPageEdits::colorOf(const QColorPickFrame* frame) {
    const QColor c = frame->color();
    return rgbBytesToColor(c.red(), c.green(), c.blue());
}

void PointPageEdits::fillSignLook(const POI& p) {
    bool ok = false;
    l_.transparency->setValue(transparencyOf(p.backAlpha(k3D, &ok), ok));
    const int border = p.borderType(k3D, &ok);
    if (ok) l_.borderType->setCurrentIndex(border == 0 ? 0 : 1);
    showColor(l_.borderColor, p.borderColor(k3D, &ok), ok);
    const int arrow = p.arrowType(&ok);
    if (ok) l_.arrowType->setCurrentIndex(arrow == 0 || arrow == 1 ? arrow : 2);
    showColor(l_.arrowColor, p.arrowColor(&ok), ok);
    bool heightOk = false;
    const double distance = p.distance(k3D, &ok);
    const double height = p.signHeight(k3D, &heightOk);
    l_.arrowHeight->setValue(arrowHeightOf(distance, height, ok && heightOk));
    const double size2D = p.scaleFactor(k2D, &ok);
    l_.size2D->setValue(percentOf(size2D, ok));
    const double size3D = p.scaleFactor(k3D, &ok);
    l_.size3D->setValue(percentOf(size3D, ok));
}

POI* PointPageEdits::changeLook(Look what, int value) {
    POI* p = editable();
    if (!p) return nullptr;
    switch (what) {
        case Look::FrameColor:
            p->setFrameColorUndoable(kBoth, colorOf(l_.frameColor));
            break;
        case Look::TextColor:
            p->setTextColorUndoable(kBoth, colorOf(l_.textColor));
            break;
        case Look::Transparency:
            p->setBackAlphaUndoable(kBoth, alphaOf(value));
            break;
        case Look::BorderType:
            // A list's choice follows the highlighted entry: no undo step.
            p->setBorderType(kBoth, value != 0 ? l_.borderOn : 0);
            break;
        case Look::BorderColor:
            p->setBorderColorUndoable(kBoth, colorOf(l_.borderColor));
            break;
        case Look::ArrowType:
            p->setArrowType(value == 0 || value == 1 ? value : 2);
            break;
        case Look::ArrowColor:
            p->setArrowColorUndoable(colorOf(l_.arrowColor));
            break;
        case Look::ArrowHeight: {
            bool ok = false;
            const double height = p->signHeight(k3D, &ok);
            if (!ok) {
                // Without a 3D sign the slider shows what there is.
                const double distance = p->distance(k3D, &ok);
                const double shown =
                    ok && std::isfinite(distance) ? std::clamp(distance * 100.0, -1e9, 1e9) : 0.0;
                l_.arrowHeight->setValue(static_cast<int>(shown));
                return nullptr;
            }
            p->setDistanceUndoable(k3D, value / 100.0 * height);
            break;
        }
        case Look::Size2D:
            p->setScaleFactorUndoable(k2D, value / 100.0);
            break;
        case Look::Size3D:
            p->setScaleFactorUndoable(k3D, value / 100.0);
            break;
    }
    return p;
}

POI* PointPageEdits::changeText(const QString& text) {
    POI* p = editable();
    if (!p) return nullptr;
    bool ok = false;
    if (text.isNull()) {
        l_.text->setText(p->text(k3D, &ok));
        return nullptr;
    }
    p->setTextUndoable(kBoth, text);
    return p;
}

POI* PointPageEdits::finishText() {
    POI* p = point();
    if (!p) return nullptr;
    bool ok = false;
    const QString text = l_.text->text();
    return text != p->text(kBoth, &ok) ? changeText(text) : nullptr;
}
