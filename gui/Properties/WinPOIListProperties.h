#pragma once
// The page for several points: what they share of lock, transparency,
// background colour, border, marker type, arrow, height above ground and the
// 2D and 3D sizes, a blank mixed state where they differ, and a change
// applied to all of them. Which groups can be edited depends on the kinds
// among the points (picture, text, marker, annotation). A run of changes of
// one attribute is one undo step over the whole object list.

#include "gui/ObjectManager/ObjectPanels.h"
#include "gui/Properties/ListPageEdits.h"

#include "ui_GUI_POIListProperties.h"

#include <QWidget>

class WinPOIListProperties : public QWidget, public ObjectPropertyPage, public Ui::GUI_POIListProperties {
    Q_OBJECT
public:
    explicit WinPOIListProperties(QWidget* parent = nullptr, Qt::WindowFlags f = {});

    // The selection (its points) shown; the run of changes ends.
    void setObjects(const std::vector<LCGeoObject*>& objects) override;
    std::vector<POI*> points() const;
    int lastAttribute() const { return edits_.lastAttribute(); }

    // 0 picture, 1 text, 2 marker, 3 annotation, -1 none of them.
    static int pointKind(const POI& point);

    // A step of the whole object list named after the attribute.
    void pushUndoSnapshot(const QString& name);

signals:
    void sigUpdate();

protected slots:
    void slotButtonLocked(bool on);
    void slotSpinAlpha(int value);
    void slotColorBack();
    void slotComboBorder(int index);
    void slotColorBorder();
    void slotComboMarker(int index);
    void slotComboArrow(int index);
    void slotColorArrow();
    void slotSpinHeight(int value);
    void slotSpin2D(int value);
    void slotSpin3D(int value);

private:
    template <typename Apply>
    void applyToAll(Apply apply);

    ListPageEdits edits_;
};
