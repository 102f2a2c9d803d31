#include "gui/Properties/PathPageEdits.h"

#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/Path.h"
#include "LCGeoObj/PathEditLogic.h"
#include "app/ConfigManager.h"
#include "app/ConfigValues.h"
#include "app/Product.h"
#include "app/Prompt.h"
#include "geometry/core/KexUtils.h"
#include "gui/ObjectManager/WinAnnotationsProperties.h"
#include "gui/ObjectManager/WinLockButton.h"
#include "gui/Widgets/SmallWidgets.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>

#include <algorithm>
#include <cmath>

namespace {

// Drawable selectors of the path setters.
constexpr int k2D = 0;
constexpr int kBoth = 2;

QColor shownColor(const RGBAColor& c) {
    auto byte = [](float v) { return std::clamp(static_cast<int>(v * 255.0f + 0.5f), 0, 255); };
    return QColor(byte(c.r), byte(c.g), byte(c.b), 255);
}

RGBAColor frameColor(const QColorPickFrame* frame) {
    const QColor c = frame->color();
    return rgbBytesToColor(c.red(), c.green(), c.blue());
}

}  // namespace

PathPageEdits::PathPageEdits(QWidget* page) : page_(page), linkFolder_(Product::getDocumentsDir()) {}

Path* PathPageEdits::path() const {
    if (!id) return nullptr;
    LCGeoObject* o = GeoObjectManager::instance()->findObjectById(id);
    return o && o->geoObjectType() == 1 ? static_cast<Path*>(o) : nullptr;
}

void PathPageEdits::fillGeneral(const Path& path) {
    c_.name->setText(path.name());
    c_.link->setText(path.link());
    const bool locked = path.isLocked();
    {
        const QSignalBlocker block(c_.lock);
        c_.lock->setChecked(locked);
        c_.lock->slotToggled(locked);
    }
    c_.link->setEnabled(!locked);
    c_.linkButton->setEnabled(!locked);
    if (locked) PathEditLogic::instance()->resetAddModes();
    PathEditLogic::instance()->update();
}

void PathPageEdits::fillLook(const Path& path) {
    bool ok = false;
    RGBAColor c = path.pathColor(k2D, &ok);
    if (ok) c_.pathColor->setColor(shownColor(c));
    const float alpha = path.alpha(k2D, &ok);
    c_.transparency->setValue(
        ok && alpha >= 0.0f && alpha <= 1.0f ? static_cast<int>(std::floor((1.0 - alpha) * 100.0 + 0.5)) : 0);
    const double factor = path.pathWidthFactor();
    c_.width->setValue(factor >= c_.minWidth && factor <= 2.5 ? static_cast<int>(std::lround(factor * 100.0))
                                                              : 100);
    c = path.pointColor(k2D, &ok);
    if (ok) c_.pointColor->setColor(shownColor(c));
    c = path.markingColor(k2D, &ok);
    if (ok) c_.markingColor->setColor(shownColor(c));
    const bool locked = path.isLocked();
    for (QWidget* w : {static_cast<QWidget*>(c_.pathColor), static_cast<QWidget*>(c_.pointColor),
                       static_cast<QWidget*>(c_.markingColor), static_cast<QWidget*>(c_.transparency),
                       static_cast<QWidget*>(c_.width)})
        w->setEnabled(!locked);
}

Path* PathPageEdits::changeLook(Look what, int value) {
    Path* p = path();
    if (!p || filling) return nullptr;
    switch (what) {
        case Look::PathColor:
            p->setPathColorUndoable(kBoth, frameColor(c_.pathColor));
            break;
        case Look::PointColor:
            p->setPointColorUndoable(kBoth, frameColor(c_.pointColor));
            break;
        case Look::MarkingColor:
            p->setMarkingColorUndoable(kBoth, frameColor(c_.markingColor));
            break;
        case Look::Transparency:
            p->setAlphaUndoable(kBoth, static_cast<float>((100 - value) / 100.0));
            break;
        case Look::Width:
            p->setPathWidthFactorUndoable(value / 100.0);
            break;
    }
    return p;
}

Path* PathPageEdits::rename(bool undoable) {
    Path* p = path();
    if (!p || filling) return nullptr;
    const QString text = c_.name->text();
    if (text == p->name()) return nullptr;
    GeoObjectManager* gom = GeoObjectManager::instance();
    const QString unique = gom->makeUniqueName(text);
    if (undoable) {
        p->setNameUndoable(unique);
    } else {
        p->setName(unique);
        p->setModified(true);
        gom->setModified(true);
    }
    c_.name->setText(unique);
    return p;
}

Path* PathPageEdits::changeLink() {
    Path* p = path();
    if (!p || filling) return nullptr;
    const QString text = c_.link->text();
    if (text == p->link()) return nullptr;
    p->setLinkUndoable(text);
    return p;
}

void PathPageEdits::pickLink() {
    Path* p = path();
    if (!p) return;
    const QString file = Prompt::current().openFileName(
        page_, QCoreApplication::translate("PathPageEdits", "Wähle eine Verknüpfung"), linkFolder_,
        QString());
    if (file.isEmpty()) return;
    linkFolder_ = QFileInfo(file).absolutePath();
    c_.link->setText(file);
    if (!filling && file != p->link()) p->setLinkUndoable(file);
}

void PathPageEdits::openLink() {
    Path* p = path();
    if (!p) return;
    changeLink();
    WinAnnotationsProperties::openObjectLink(page_, p->link());
}

void PathPageEdits::saveLineDefaults(bool routed) {
    Path* p = path();
    if (!p) return;
    ConfigManager* config = ConfigManager::instance();
    const QColor line = ConfigValues::toQColor(frameColor(c_.pathColor));
    const QColor point = ConfigValues::toQColor(frameColor(c_.pointColor));
    const QColor marking = ConfigValues::toQColor(frameColor(c_.markingColor));
    bool ok = false;
    const float alpha = p->alpha(k2D, &ok);
    if (routed) {
        config->setRoutingPathColor1(line);
        config->setRoutingPathColor2(point);
        config->setRoutingPathColor3(marking);
        config->setRoutingPathAlpha(alpha);
        config->setRoutingPathWidth(p->pathWidthFactor());
    } else {
        config->setPathColor1(line);
        config->setPathColor2(point);
        config->setPathColor3(marking);
        config->setPathAlpha(alpha);
        config->setPathWidth(p->pathWidthFactor());
    }
    config->setChanged(true);
    config->save(true);
}

Path* PathPageEdits::setLocked(bool on) {
    Path* p = path();
    if (!p || on == p->isLocked()) return nullptr;
    p->setLocked(on);
    p->setModified(true);
    GeoObjectManager::instance()->setModified(true);
    return p;
}
