#include "gui/Properties/WinPathProperties.h"

#include "gui/Profile/WinProfile.h"

#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/ImportExport/WinCicloHac.h"
#include "LCGeoObj/POI.h"
#include "LCGeoObj/Path.h"
#include "LCGeoObj/PathEditLogic.h"
#include "LCGeoObj/PathPoint.h"
#include "LCGeoObj/ViewHooks.h"
#include "app/ConfigManager.h"
#include "app/ConfigValues.h"
#include "app/Product.h"
#include "app/Prompt.h"
#include "coords/CoordManager.h"
#include "geometry/core/KexUtils.h"
#include "gui/ObjectManager/WinObject.h"
#include "gui/ObjectManager/WinPathFilter.h"
#include "gui/ObjectManager/WinPathPointEdit.h"
#include "gui/ObjectManager/WinPathReduction.h"
#include "gui/ObjectManager/WinPathSplit.h"
#include "gui/Photos/PathMapperDialog.h"
#include "gui/TiravelGUI/WinBrevant.h"
#include "terrain/height/HeightModel.h"

#include <QLocale>

#include <cmath>

namespace {

// Drawable selectors of the line setters.
constexpr int k2D = 0;
constexpr int kBoth = 2;

RGBAColor frameColor(const QColorPickFrame* frame) {
    const QColor c = frame->color();
    return rgbBytesToColor(c.red(), c.green(), c.blue());
}

// Puts f points into every segment longer than 30 units, f = trunc((D - 10)
// / 20), evenly spaced, walking backwards so the indexes ahead stay valid.
void densify(Path* line) {
    const int n = line->pointCount();
    if (n < 2) return;
    PathPoint b = *line->point(n - 1);
    for (int a = n - 2; a >= 0; --a) {
        const PathPoint pa = *line->point(a);
        const P2D posA = pa.cached2DPosition(), posB = b.cached2DPosition();
        const double d = std::hypot(posB.x - posA.x, posB.y - posA.y);
        if (d > 30.0) {
            const int f = static_cast<int>((d - 10.0) / 20.0);
            const double step = 1.0 / (f + 1);
            for (int i = 1; i <= f; ++i) {
                PathPoint p = b;
                p.interpolate(b, pa, i * step);
                // The line is brought up to date once at the end.
                line->insertPointAfter(a, p, true);
            }
        }
        b = pa;
    }
    line->updateBridgeHeights();
}

}  // namespace

LengthText lengthText(double metres) {
    const QLocale locale;
    if (metres < 1000.0) return {locale.toString(metres, 'f', 3), QStringLiteral("m")};
    return {locale.toString(metres / 1000.0, 'f', 1), QStringLiteral("km")};
}

WinPathProperties::WinPathProperties(QWidget* parent, Qt::WindowFlags f) : QWidget(parent, f) {
    setupUi(this);
    edits_.setControls({nameLineEdit, linkLineEdit, linkPushButton, lockButton, pathColorPickFrame,
                        waypointColorPickFrame, markingColorPickFrame, transparencySpinBox, sliderPathWidth,
                        0.2});
    addAction(actionPOIonLine);
    actionPOIonLine->setEnabled(false);
    const Product* product = Product::current();
    if (product && !product->isMode3D()) pathTab->removeTab(pathTab->indexOf(tabExport));

    pointEditor_ = new WinPathPointEdit(this, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint);
    pointEditor_->hide();

    connect(pathTab, &QTabWidget::currentChanged, this, &WinPathProperties::slotFillCurrentTab);
    connect(actionPOIonLine, &QAction::triggered, this, qOverload<>(&WinPathProperties::slotTextAtPoint));
    connect(linkPushButton, &QPushButton::clicked, this, &WinPathProperties::slotLinkPushButton);
    connect(nameLineEdit, &QLineEdit::editingFinished, this, &WinPathProperties::slotObjectNameChanged);
    connect(linkLineEdit, &QLineEdit::editingFinished, this, &WinPathProperties::slotLinkChanged);
    connect(markingColorPickFrame, &QColorPickFrame::sigColorChanged, this,
            &WinPathProperties::slotMarkingColorChanged);
    connect(pathColorPickFrame, &QColorPickFrame::sigColorChanged, this,
            &WinPathProperties::slotPathColorChanged);
    connect(waypointColorPickFrame, &QColorPickFrame::sigColorChanged, this,
            &WinPathProperties::slotPointColorChanged);
    connect(transparencySpinBox, qOverload<int>(&QSpinBox::valueChanged), this,
            &WinPathProperties::slotPathTransparencyChanged);
    connect(sliderPathWidth, &QSlider::valueChanged, this, &WinPathProperties::slotPathWidthChanged);
    connect(pushButton12, &QPushButton::clicked, this, &WinPathProperties::slotOpenLink);
    connect(lockButton, &QPushButton::toggled, this, &WinPathProperties::slotLockButtonToggled);
    connect(bDefStandard, &QPushButton::clicked, this, &WinPathProperties::slotDefine);
    connect(checkGPXRoute, &QCheckBox::stateChanged, this, &WinPathProperties::slotGPXRouteClicked);
    connect(PathEditLogic::instance(), &PathEditLogic::signalUpdate, this,
            &WinPathProperties::slotPathLogicUpdate);
    GeoObjectManager* gom = GeoObjectManager::instance();
    connect(gom, &GeoObjectManager::sigPathPointChanged, this, &WinPathProperties::slotPathPointChanged);
    connect(gom, &GeoObjectManager::sigPathPointChanged, pointEditor_, &WinPathPointEdit::slotUpdatePath);
    connect(gom, &GeoObjectManager::sigDeletingPath, pointEditor_, &WinPathPointEdit::slotDeletingPath);
    if (WinBrevant* main = WinBrevant::instance()) {
        connect(main, &WinBrevant::sig2DPointPicked, this, &WinPathProperties::slotProcess2DPickPoint);
        connect(main, &WinBrevant::sigApplyOptions, pointEditor_, &WinPathPointEdit::slotOptionsChanged);
        connect(pointEditor_, &WinPathPointEdit::sigUpdateView, main, &WinBrevant::slotUpdate2D);
        connect(pointEditor_, &WinPathPointEdit::sigUpdateView, main, &WinBrevant::slotUpdate3D);
        connect(pointEditor_, &WinPathPointEdit::sigWidgetClosed, main, &WinBrevant::slot_PathEdit_closed);
    }
    connect(pointEditor_, &WinPathPointEdit::sigWidgetClosed, this,
            &WinPathProperties::slotPathPointEditClosed);
}

WinPathProperties::~WinPathProperties() = default;

LCGeoObject* WinPathProperties::object() const { return line(); }

Path* WinPathProperties::line() const { return edits_.path(); }

void WinPathProperties::setObject(LCGeoObject* object) {
    record(QStringLiteral("setObject"));
    auto* path = object && object->geoObjectType() == 1 ? static_cast<Path*>(object) : nullptr;
    if (!path) {
        edits_.id = 0;
        return;
    }
    PathEditLogic::instance()->slotDeactivateAll();
    edits_.id = path->id();
    fillTabs(pathTab->currentIndex());
    pickTarget_ = true;
    pointEditor_->updateEditable();
}

void WinPathProperties::clearObject() {
    record(QStringLiteral("clearObject"));
    edits_.id = 0;
}

void WinPathProperties::deactivateEditing() {
    record(QStringLiteral("deactivateEditing"));
    PathEditLogic::instance()->slotDeactivateAll();
}

void WinPathProperties::resetAddModes() {
    record(QStringLiteral("resetAddModes"));
    PathEditLogic::instance()->resetAddModes();
}

void WinPathProperties::hidePointEditor() {
    record(QStringLiteral("hidePointEditor"));
    pointEditor_->hide();
}

void WinPathProperties::refreshPointEditor() {
    record(QStringLiteral("refreshPointEditor"));
    if (Path* path = line()) pointEditor_->setPath(path, true);
}

void WinPathProperties::showEvent(QShowEvent* event) {
    actionPOIonLine->setEnabled(true);
    QWidget::showEvent(event);
}

void WinPathProperties::hideEvent(QHideEvent* event) {
    actionPOIonLine->setEnabled(false);
    QWidget::hideEvent(event);
}

// --- Filling -----------------------------------------------------------------------------

void WinPathProperties::slotFillCurrentTab(int index) {
    PathEditLogic::instance()->slotDeactivateAll();
    if (line()) fillTabs(index);
}

void WinPathProperties::fillTabs(int index) {
    if (index < 0 || !line()) return;
    edits_.filling = true;
    fillGeneralTab();
    fillAppearanceTab();
    checkGPXRoute->setChecked(line()->exportAsGPXRoute());
    edits_.filling = false;
}

void WinPathProperties::fillGeneralTab() {
    Path* path = line();
    if (!path) return;
    countWaypointValue->setText(QLocale().toString(path->pointCount()));
    edits_.fillGeneral(*path);
    updateLengthDisplay();
}

void WinPathProperties::fillAppearanceTab() {
    if (Path* path = line()) edits_.fillLook(*path);
}

void WinPathProperties::updateLengthDisplay() {
    Path* path = line();
    if (!path) return;
    const LengthText total = lengthText(path->length());
    pathLengthValue->setText(total.value);
    pathLengthUnit->setText(total.unit);
    const LengthText marked = lengthText(path->markedLength());
    selectionLengthValue->setText(marked.value);
    selectionLengthUnit->setText(marked.unit);
}

void WinPathProperties::updatePointCount() {
    Path* path = line();
    if (!path) return;
    countWaypointValue->setText(QLocale().toString(path->pointCount()));
    emit sigNumWaypointsChanged();
    updateLengthDisplay();
}

void WinPathProperties::slotPathLogicUpdate() {
    if (!line()) return;
    updatePointCount();
    if (!edits_.filling) emit sigUpdate();
}

void WinPathProperties::slotPathPointChanged(int) { updateLengthDisplay(); }

// --- Edits -----------------------------------------------------------------------------------

void WinPathProperties::slotObjectNameChanged() {
    if (Path* path = edits_.rename(true)) emit sigObjectChanged(path->id());
}

void WinPathProperties::slotLinkChanged() { edits_.changeLink(); }

void WinPathProperties::slotLinkPushButton() { edits_.pickLink(); }

void WinPathProperties::slotOpenLink() { edits_.openLink(); }

void WinPathProperties::slotPathColorChanged() {
    if (edits_.changeLook(PathPageEdits::Look::PathColor)) emit sigUpdate();
}

void WinPathProperties::slotPointColorChanged() {
    if (edits_.changeLook(PathPageEdits::Look::PointColor)) emit sigUpdate();
}

void WinPathProperties::slotMarkingColorChanged() {
    if (edits_.changeLook(PathPageEdits::Look::MarkingColor)) emit sigUpdate();
}

void WinPathProperties::slotPathTransparencyChanged(int value) {
    if (edits_.changeLook(PathPageEdits::Look::Transparency, value)) emit sigUpdate();
}

void WinPathProperties::slotPathWidthChanged(int value) {
    if (edits_.changeLook(PathPageEdits::Look::Width, value)) emit sigUpdate();
}

void WinPathProperties::slotLockButtonToggled(bool on) {
    Path* path = edits_.setLocked(on);
    if (!path) return;
    // Refilled as when shown: the controls' change slots write nothing back.
    edits_.filling = true;
    fillGeneralTab();
    fillAppearanceTab();
    edits_.filling = false;
    pointEditor_->updateEditable();
    emit sigObjectChanged(path->id());
}

void WinPathProperties::slotGPXRouteClicked(int state) {
    Path* path = line();
    if (!path) return;
    const bool on = state == Qt::Checked;
    if (on == path->exportAsGPXRoute()) return;
    path->setExportAsGPXRoute(on);
    path->setModified(true);
    GeoObjectManager::instance()->setModified(true);
}

void WinPathProperties::slotDefine() {
    Path* path = line();
    if (!path) return;
    ConfigManager* config = ConfigManager::instance();
    bool ok = false;
    config->setPathColor1(ConfigValues::toQColor(frameColor(pathColorPickFrame)));
    config->setPathColor2(ConfigValues::toQColor(frameColor(waypointColorPickFrame)));
    config->setPathColor3(ConfigValues::toQColor(frameColor(markingColorPickFrame)));
    config->setPathAlpha(path->alpha(k2D, &ok));
    config->setPathWidth(path->pathWidthFactor());
    config->setChanged(true);
    config->save(true);
}

// --- Points ------------------------------------------------------------------------------------

void WinPathProperties::activatePathCreation(bool on) { PathEditLogic::instance()->slotAddPointAtEnd(on); }

void WinPathProperties::slotProcess2DPickPoint(P2D position) {
    Path* path = line();
    if (!path || !pickTarget_ || path->isLocked()) return;
    PathEditLogic* logic = PathEditLogic::instance();
    PathPoint point;
    point.set2DPosition(position.x, position.y);
    const int selected = path->selectedPoint();
    int newSelection = -1;
    if (logic->addAtEnd()) {
        if (path->addPointUndoable(point)) newSelection = path->pointCount() - 1;
    } else if (logic->addAtBegin()) {
        path->insertPointAtUndoable(0, point);
        newSelection = 0;
    } else if (logic->addBeforeCurrent()) {
        if (selected >= 0 && selected < path->pointCount()) {
            path->insertPointAtUndoable(selected, point);
            newSelection = selected;
        }
    } else if (logic->addAfterCurrent()) {
        if (selected >= 0 && selected < path->pointCount()) {
            path->insertPointAfterUndoable(selected, point);
            newSelection = selected + 1;
        }
    }
    if (newSelection >= 0) {
        path->setSelectedPoint(newSelection, true);
        emit sigUpdate();
    }
    updatePointCount();
}

void WinPathProperties::slotDeleteSelectedWaypoint() {
    record(QStringLiteral("slotDeleteSelectedWaypoint"));
    Path* path = line();
    if (!path) return;
    if (edits_.filling)
        path->removeMarkedPoints();
    else
        path->removeMarkedPointsUndoable();
    updatePointCount();
    emit sigUpdate();
}

void WinPathProperties::slotTextAtPoint() { slotLabelSelectedWaypoint(); }

void WinPathProperties::slotTextAtPoint(bool) { slotLabelSelectedWaypoint(); }

void WinPathProperties::slotLabelSelectedWaypoint() {
    record(QStringLiteral("slotLabelSelectedWaypoint"));
    Path* path = line();
    if (!path || path->markedPointCount() != 1) return;
    const int index = path->selectedPoint();
    if (index < 0 || index >= path->pointCount() || !path->isPointMarked(index)) return;
    LinkedPathPoint* linePoint = path->point(index);
    GeoObjectManager* gom = GeoObjectManager::instance();
    POI* linked = nullptr;
    QString start;
    if (linePoint->hasLinkId())
        if (LCGeoObject* o = gom->findObjectById(linePoint->linkId())) {
            if (o->geoObjectType() != 0) return;
            auto* poi = static_cast<POI*>(o);
            if (poi->drawType2D() != 1 && poi->drawType2D() != 3) return;
            bool ok = false;
            start = poi->text(0, &ok);
            if (!ok) return;
            linked = poi;
        }
    bool ok = false;
    const QString title = linked ? tr("Verknüpften Textpunkt bearbeiten")
                                 : tr("Schnellverknüpfung mit Textpunkt für Linienpunkt");
    const QString text =
        Prompt::current().inputText(this, title, tr("Text an diesem Linienpunkt"), start, &ok);
    if (!ok || text.isEmpty()) return;
    // The signs' fonts draw Latin-1.
    const QString latin1 = QString::fromLatin1(text.toLatin1());
    if (linked) {
        linked->setTextUndoable(kBoth, latin1);
        emit sigUpdate();
        return;
    }
    const LCGUID lineId = path->id();
    auto* poi = new POI(1, 1);
    poi->setText(kBoth, latin1);
    poi->setPosition2D(linePoint->get2DPosition());
    WinBrevant* main = WinBrevant::instance();
    if (main && main->objectManager())
        main->objectManager()->addObjectUndoable(poi);
    else
        gom->addObjectNamed(poi, poi->name());
    // Adding may rebuild the list: look the line up again.
    path = line();
    if (!path || index >= path->pointCount()) return;
    path->point(index)->setLinkId(poi->id());
    poi->addLink(lineId);
    path->collectLinkedPoints();
    emit sigUpdate();
}

void WinPathProperties::slotCreateBridge() {
    if (Path* path = line()) {
        path->setBridge();
        emit sigUpdate();
    }
}

void WinPathProperties::slotDeleteBridge() {
    if (Path* path = line()) {
        path->deleteBridges();
        emit sigUpdate();
    }
}

// --- Line tools --------------------------------------------------------------------------------

void WinPathProperties::slotCicloHacImport() {
    Path* path = line();
    if (!path) return;
    WinCicloHac dialog;
    dialog.line = path;
    dialog.run();
    updatePointCount();
    refreshPointEditor();
}

void WinPathProperties::slotEditPoints(bool on) {
    record(QStringLiteral("slotEditPoints(%1)").arg(on));
    if (!on) {
        pointEditor_->hide();
        return;
    }
    Path* path = line();
    if (!path) return;
    pointEditor_->setPath(path, false);
    pointEditor_->show();
}

void WinPathProperties::slotShowHeightProfil() {
    Path* path = line();
    if (!path || path->pointCount() <= 1) return;
    // The page shows the selected line, which the profile window takes from
    // the selection.
    WinProfile::instance()->showProfile();
}

void WinPathProperties::slotSimplify() {
    if (!line()) return;
    {
        WinPathReduction dialog(this);
        dialog.fillPathList();
        Prompt::exec(dialog);
    }
    fillGeneralTab();
    refreshPointEditor();
}

void WinPathProperties::slotFilter() {
    if (!line()) return;
    {
        WinPathFilter dialog(this);
        dialog.fillPathList();
        Prompt::exec(dialog);
    }
    fillGeneralTab();
    refreshPointEditor();
}

void WinPathProperties::slotSplit() {
    if (!line()) return;
    {
        WinPathSplit dialog;
        Prompt::exec(dialog);
    }
    fillGeneralTab();
}

void WinPathProperties::slotGeotagging() {
    if (geotagging_) {
        geotagging_->hide();
        delete geotagging_;
    }
    Path* path = line();
    if (!path) return;
    geotagging_ = new PathMapperDialog(this, Qt::Dialog);
    geotagging_->setPath(path);
    if (WinBrevant* main = WinBrevant::instance()) geotagging_->setWindowIcon(main->windowIcon());
    geotagging_->show();
    Prompt::exec(*geotagging_);
}

void WinPathProperties::slotDelHeight() {
    Path* path = line();
    if (!path) return;
    const auto answer =
        Prompt::warning(this, tr("GPS-Höhen entfernen."),
                        tr("Die GPS-Höhen werden aus der Linie entfernt. Das Höhenprofil wird "
                           "für diese Linie aus den Höhendaten der Software errechnet."),
                        QMessageBox::Ok | QMessageBox::Cancel);
    if (answer != QMessageBox::Ok) return;
    path = line();
    if (!path) return;
    path->clearHeightsUndoable();
    refreshPointEditor();
}

void WinPathProperties::slotRaster() {
    Path* path = line();
    if (!path || path->pointCount() < 2) return;
    const double length = path->length();
    if (length > kRasterQuestionLength) {
        const int km = static_cast<int>(length / 1000.0);
        const QString text = tr("Die Linie ist ca. %1 km lang, so daß sie nach dem Aufrastern rund %2 Punkte "
                                "enthalten wird. Dies kann sehr lange dauern und die Stabilität der Software "
                                "gefährden. Soll die Aktion dennoch gestartet werden?")
                                 .arg(km)
                                 .arg(static_cast<qint64>(km) * 50);
        if (Prompt::warning(this, tr("Linie mit Höhenwerten aufrastern"), text,
                            QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok)
            return;
        path = line();
        if (!path) return;
    }
    path->pushUndoSnapshot(tr("Linie aufrastern"));
    // The editor would rebuild its table at every inserted point.
    const QSignalBlocker quietEditor(pointEditor_);
    const bool editorUpdates = pointEditor_->updatesEnabled();
    pointEditor_->setUpdatesEnabled(false);
    setWaitCursor();
    {
        const QSignalBlocker quietManager(GeoObjectManager::instance());
        densify(path);
        HeightModel* heights = HeightModel::instance();
        const CoordManager* coords = CoordManager::instance();
        for (int i = 0; i < path->pointCount(); ++i) {
            LinkedPathPoint* p = path->point(i);
            P2D at = p->cached2DPosition();
            if (coords) coords->addOriginInPlace(at);
            p->setHeight(heights ? heights->getHeight(at) : 0.0);
        }
    }
    path->pointsChanged();
    unsetWaitCursor();
    pointEditor_->setUpdatesEnabled(editorUpdates);
    refreshPointEditor();
    updatePointCount();
    emit sigObjectChanged(path->id());
}
