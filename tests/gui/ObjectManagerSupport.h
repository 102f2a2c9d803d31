#pragma once
// Small fixtures of the object manager's tests: a project of named objects
// built from a compact text and the lists written back as text.

#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/ObjectContainer.h"
#include "LCGeoObj/POI.h"
#include "LCGeoObj/Path.h"
#include "UtilsLib/QtUndoStack.h"
#include "app/Product.h"
#include "gui/ObjectManager/ObjectListView.h"
#include "tests/gui/ProductTestSupport.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QTreeWidgetItemIterator>
#include <QUndoStack>

#include <gtest/gtest.h>

namespace objmgr_test {

// The program's undo stack (made on first use).
inline QtUndoStack* undoStack() {
    static QObject owner;
    return QtUndoStack::instance(&owner);
}

// Empties the project and the undo stack.
inline void resetProject() {
    GeoObjectManager::instance()->clear();
    undoStack()->clear();
}

// A new object of a kind: "P" picture, "T" text, "M" marker, "A" annotation,
// "L" line, "F" area, "R" routing path, "D" folder.
inline LCGeoObject* make(char kind, const QString& name) {
    LCGeoObject* o = nullptr;
    switch (kind) {
        case 'P':
            o = new POI(0, 0);
            break;
        case 'T':
            o = new POI(1, 1);
            break;
        case 'M':
            o = new POI(2, 2);
            break;
        case 'A':
            o = new POI(3, 2);
            break;
        case 'L':
            o = new Path(Path::kLine);
            break;
        case 'F':
            o = new Path(Path::kArea);
            break;
        case 'R':
            o = new Path(Path::kRouting);
            break;
        default:
            o = new ObjectContainer(1);
            break;
    }
    o->setName(name);
    return o;
}

// Adds objects written as "L:L1 L:L2 D:F( T:c1 ) L:L4": kind, colon, name;
// a folder's children stand in brackets.
inline void build(const QString& text) {
    GeoObjectManager* gom = GeoObjectManager::instance();
    std::vector<ObjectContainer*> folders;
    LCGeoObject* last = nullptr;
    for (const QString& token : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (token == QLatin1String("(")) {
            folders.push_back(static_cast<ObjectContainer*>(last));
        } else if (token == QLatin1String(")")) {
            folders.pop_back();
        } else {
            last = make(token.at(0).toLatin1(), token.mid(2));
            gom->addObject(last, folders.empty() ? nullptr : folders.back());
        }
    }
}

inline QString listText(const QList<LCGeoObject*>& objects) {
    QStringList parts;
    for (LCGeoObject* o : objects) {
        QString s = o->name();
        if (o->geoObjectType() == 2)
            s += QLatin1Char('(') + listText(static_cast<ObjectContainer*>(o)->children()) + QLatin1Char(')');
        parts << s;
    }
    return parts.join(QLatin1Char(' '));
}

// The project's lists as "L1 L2 F(c1) L4".
inline QString projectText() { return listText(GeoObjectManager::instance()->objects()); }

inline QString itemsText(QTreeWidgetItem* parent, QTreeWidget* tree) {
    QStringList parts;
    const int n = parent ? parent->childCount() : tree->topLevelItemCount();
    for (int i = 0; i < n; ++i) {
        QTreeWidgetItem* item = parent ? parent->child(i) : tree->topLevelItem(i);
        QString s = item->text(0);
        LCGeoObject* o = ObjectListView::objectOfItem(item);
        if (o && o->geoObjectType() == 2) s += QLatin1Char('(') + itemsText(item, tree) + QLatin1Char(')');
        parts << s;
    }
    return parts.join(QLatin1Char(' '));
}

// The tree's items in the same form.
inline QString treeText(QTreeWidget* tree) { return itemsText(nullptr, tree); }

inline QTreeWidgetItem* itemNamed(QTreeWidget* tree, const QString& name) {
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->text(0) == name) return *it;
    return nullptr;
}

using ProductWithKeys = test::TestProduct;

}  // namespace objmgr_test
