#pragma once
// The page for several line-like objects (lines, areas, routed lines): what
// they share of lock, transparency, line colour, width, point colour and
// marking colour, a blank mixed state where they differ, and a change
// applied to all of them. A run of changes of one attribute is one undo step
// over the whole object list.

#include "gui/ObjectManager/ObjectPanels.h"
#include "gui/Properties/ListPageEdits.h"

#include "ui_GUI_PathListProperties.h"

#include <QWidget>

class Path;

class WinPathListProperties : public QWidget, public ObjectPropertyPage, public Ui::GUI_PathListProperties {
    Q_OBJECT
public:
    explicit WinPathListProperties(QWidget* parent = nullptr, Qt::WindowFlags f = {});

    // The selection (its line-like objects) shown; the run of changes ends.
    void setPaths(const std::vector<Path*>& paths);
    void setObjects(const std::vector<LCGeoObject*>& objects) override;
    std::vector<Path*> paths() const;
    int lastAttribute() const { return edits_.lastAttribute(); }

    // Widths compared and shown on one scale: 0 to 1 over the kind's range.
    static float normalisedWidth(const Path& path);

signals:
    void sigUpdate();

protected slots:
    void slotButtonLocked(bool on);
    void slotSpinAlpha(int value);
    void slotColorBack();
    void slotSpinWidth(int value);
    void slotColorPoints();
    void slotColorMarker();

private:
    template <typename Apply>
    void applyToAll(Apply apply);

    ListPageEdits edits_;
};
