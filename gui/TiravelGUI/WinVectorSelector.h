#pragma once
// WinVectorSelector: the panel of the vector overlays drawn over the map -
// hiking and cycling routes, route networks, street classes, points of
// interest by category, city and street name labels - each with a check
// box. The state is kept in the settings as the text VECTORSETTINGS, four
// fields each closed by ";":
//
//   <checked POI subcategory ids>;<checked street and route type ids>;<city names 0/1>;<street names 0/1>;
//
// ids separated by "," in tree order, e.g. ";2,3;1;0;". Without feature data
// (no category list from the feature layer) the tree stays empty.

#include <QTreeWidgetItem>
#include <QWidget>

#include "gui/Widgets/VectorElementItem.h"
#include "ui_GUI_VectorSelector.h"

class WinVectorSelector : public QWidget, public Ui_GUI_VectorSelector {
    Q_OBJECT
public:
    explicit WinVectorSelector(QWidget* parent = nullptr, Qt::WindowFlags flags = {});

    // Builds the tree anew from the feature data (empty without them).
    void rebuildTree();
    // Sets the check marks from a VECTORSETTINGS text; a text of fewer than
    // four fields changes nothing.
    void updateTree(const QString& settings);
    // The VECTORSETTINGS text of the current check marks.
    QString settingsText() const;
    // Hands every item's state to the feature layer and asks for a 2D redraw.
    void applyToFeatures();

    // The top-level group with that (untranslated) text; null when none.
    QTreeWidgetItem* group(const QString& text) const;

public slots:
    void slotItemChanged(QTreeWidgetItem* item, int column);
    void slotSwitchProduct();

private:
    static void passToFeatures(const TreeWidgetItemVectorElement* item);

    bool updating_ = false;
};
