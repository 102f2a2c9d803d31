/*
 * Connects the general controls of a point page to its slots and turns what PointPageEdits reports
 * back into signals. A derived page calls connectGeneral once its form is built; setObject and
 * resetPickButton use the pointers stored there, so they must not run earlier. Edits return the
 * changed point or null, and null ends the slot without a signal.
 */
#include "gui/Properties/PointPropertyPage.h"

#include "LCGeoObj/POI.h"
#include "gui/ObjectManager/WinLockButton.h"
#include "gui/Widgets/MainWindowAccess.h"
#include "gui/Widgets/WinCoordinateWidget.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

PointPropertyPage::PointPropertyPage(QWidget* parent, Qt::WindowFlags f) : QWidget(parent, f) {}

void PointPropertyPage::connectGeneral(QTabWidget* tabs, const PointPageEdits::Controls& c,
                                       QPushButton* openLink, QPushButton* copy) {
    tabs_ = tabs;
    pickButton_ = c.pickButton;
    edits_.setControls(c);
    // Without a main window the page still works, but no picks from the views reach it.
    if (MainWindowAccess* main = MainWindowAccess::current()) {
        main->onPointPicked2D(this, [this](P2D p) { slotProcess2DPickPoint(p); });
        main->onPointPicked3D(this, [this](P3D p) { slotProcess3DPickPoint(p); });
    }
    connect(tabs, &QTabWidget::currentChanged, this, &PointPropertyPage::slotFillCurrentTab);
    connect(c.coords, &WinCoordinateWidget::sigReturnPressed, this, &PointPropertyPage::slotReturnPressed);
    connect(c.linkButton, &QPushButton::clicked, this, &PointPropertyPage::slotLinkPushButton);
    // editingFinished covers both Return and the loss of focus.
    connect(c.link, &QLineEdit::editingFinished, this, &PointPropertyPage::slotLinkChanged);
    connect(c.name, &QLineEdit::editingFinished, this, &PointPropertyPage::slotObjectNameChanged);
    connect(c.pickButton, &QPushButton::toggled, this, &PointPropertyPage::slotChoosePosition);
    connect(openLink, &QPushButton::clicked, this, &PointPropertyPage::slotOpenLink);
    connect(c.lock, &QPushButton::toggled, this, &PointPropertyPage::slotLockButtonToggled);
    if (copy) connect(copy, &QPushButton::clicked, this, &PointPropertyPage::slotCopyToClipboard);
}

LCGeoObject* PointPropertyPage::object() const { return edits_.point(); }

void PointPropertyPage::setObject(LCGeoObject* object) {
    record(QStringLiteral("setObject"));
    if (!edits_.show(object)) return;
    slotFillCurrentTab(tabs_->currentIndex());
}

// Unchecking emits toggled, so slotChoosePosition(false) ends the picking; an unchecked button
// emits nothing.
void PointPropertyPage::resetPickButton() { pickButton_->setChecked(false); }

void PointPropertyPage::setEnabled(bool enabled) {
    QWidget::setEnabled(enabled);
    if (enabled && isVisible()) activateWidget();
}

void PointPropertyPage::slotFillCurrentTab(int index) {
    // Index 0 fills both tabs and index 1 only the appearance, so switching from tab 0 to 1 reads
    // the look afresh.
    if (index != 0 && index != 1) return;
    edits_.fill([&](POI& point) {
        if (index == 0) fillGeneralTab(point);
        fillAppearanceTab(point);
    });
}

void PointPropertyPage::slotObjectNameChanged() {
    POI* point = edits_.rename();
    if (!point) return;
    if (renameRedraws_) emit sigUpdate();
    emit sigObjectChanged(point->id());
}

void PointPropertyPage::slotCoordinatesChanged() { announce(edits_.moveToTyped()); }

void PointPropertyPage::slotChoosePosition(bool on) {
    if (!edits_.point()) return;
    // Goes out before picking starts, so a directly connected listener that ends other picks has
    // finished by then.
    if (on) emit sigResetPickMode();
    edits_.setPicking(on);
}

void PointPropertyPage::slotProcess3DPickPoint(P3D point) { announce(edits_.pick3D(point)); }

void PointPropertyPage::slotProcess2DPickPoint(P2D point) { announce(edits_.pick2D(point)); }

void PointPropertyPage::slotCopy() {
    POI* point = edits_.point();
    if (point && edits_.copy(copyName(point->name()))) emit sigUpdate();
}

void PointPropertyPage::slotLockButtonToggled(bool on) {
    POI* point = edits_.setLocked(on);
    if (!point) return;
    // The refill brings the controls in line with the new lock state. It runs inside fill, so
    // values set here are not taken for edits.
    edits_.fill([this](POI& p) { fillGeneralTab(p); });
    emit sigObjectChanged(point->id());
}
