/*
 * Builds a tree of check boxes for the map overlays from fixed tables and the feature layer's POI
 * categories, and keeps it in step with the stored settings text and the feature layer's
 * visibility flags. A user's click reaches slotItemChanged, which hands on that one item, stores
 * the state of the whole tree as text and asks for a 2D redraw. A product switch runs the other
 * way: rebuildTree, then updateTree from the stored text, then applyToFeatures. updating_ is set
 * while code fills or marks the tree, so that these changes do not write the settings back.
 */
#include "gui/TiravelGUI/WinVectorSelector.h"

#include <QFileInfo>

#include <QCoreApplication>
#include <QSet>
#include <QTreeWidgetItemIterator>

#include "LCGeoObj/GeoObjectManager.h"
#include "app/ConfigManager.h"
#include "features/FeatureManager.h"
#include "gui/Widgets/GuiHelpers.h"

namespace {

struct ItemRow {
    const char* text;
    int kind;
    // The type number for the feature layer in a StreetType row. The two label rows carry 0, since
    // their kind alone picks the setting.
    int id;
    const char* icon;
};

// The text is the untranslated source: makeGroup shows its translation and keeps the source as the
// key for group().
struct GroupRow {
    const char* text;
    const char* icon;
    std::vector<ItemRow> items;
};

using Kind = TreeWidgetItemVectorElement::Kind;

// The groups before the points of interest.
const GroupRow kRouteGroups[] = {
    {QT_TRANSLATE_NOOP("WinVectorSelector", "Wanderwege / -touren (OSM)"),
     "wanderweg_allgemein.png",
     {{QT_TRANSLATE_NOOP("WinVectorSelector", "Überregional"), Kind::StreetType, 16,
       "wanderweg_ueberregional.png"},
      {QT_TRANSLATE_NOOP("WinVectorSelector", "Regional"), Kind::StreetType, 15, "wanderweg_regional.png"},
      {QT_TRANSLATE_NOOP("WinVectorSelector", "Lokal / Sonstige"), Kind::StreetType, 14,
       "wanderweg_lokal.png"}}},
    {QT_TRANSLATE_NOOP("WinVectorSelector", "Radtouren / -wege (OSM)"),
     "radweg_allgemein.png",
     {{QT_TRANSLATE_NOOP("WinVectorSelector", "Überregional"), Kind::StreetType, 19,
       "radweg_ueberregional.png"},
      {QT_TRANSLATE_NOOP("WinVectorSelector", "Regional"), Kind::StreetType, 18, "radweg_regional.png"},
      {QT_TRANSLATE_NOOP("WinVectorSelector", "Lokal / Sonstige"), Kind::StreetType, 17,
       "radweg_lokal.png"}}},
    {QT_TRANSLATE_NOOP("WinVectorSelector", "TAVO-Radwegenetze"),
     "tavo.png",
     {{QT_TRANSLATE_NOOP("WinVectorSelector", "Alle Radwege"), Kind::StreetType, 9, "tavo.png"},
      {QT_TRANSLATE_NOOP("WinVectorSelector", "Nur Rennrad"), Kind::StreetType, 11, "tavo_rennrad.png"},
      {QT_TRANSLATE_NOOP("WinVectorSelector", "Nur Mountainbike"), Kind::StreetType, 12, "tavo_mtb.png"}}},
    {QT_TRANSLATE_NOOP("WinVectorSelector", "Straßen"),
     "Strassen.png",
     {{QT_TRANSLATE_NOOP("WinVectorSelector", "Autobahnen"), Kind::StreetType, 2, "Autobahn.png"},
      {QT_TRANSLATE_NOOP("WinVectorSelector", "Europastraßen"), Kind::StreetType, 1, "europastrasse.png"},
      {QT_TRANSLATE_NOOP("WinVectorSelector", "Bundesstraßen"), Kind::StreetType, 3, "Bundesstrasse.png"},
      {QT_TRANSLATE_NOOP("WinVectorSelector", "Landstraßen"), Kind::StreetType, 4, "landstrasse.png"},
      {QT_TRANSLATE_NOOP("WinVectorSelector", "Kreisstraßen, sonstige Straßen"), Kind::StreetType, 5,
       "sonsige-layer.png"},
      {QT_TRANSLATE_NOOP("WinVectorSelector", "Straßen (innerorts), Feld- und Waldwege"), Kind::StreetType,
       10, "Strassen.png"},
      {QT_TRANSLATE_NOOP("WinVectorSelector", "Fußwege, Treppen"), Kind::StreetType, 13, "treppe.png"},
      {QT_TRANSLATE_NOOP("WinVectorSelector", "Seilbahnen, Fähren"), Kind::StreetType, 6, "faehre.png"}}},
};

// Apart from kRouteGroups because rebuildTree puts the POI group between the two.
const GroupRow kLabelGroup = {
    QT_TRANSLATE_NOOP("WinVectorSelector", "Textschilder"),
    "oberkategorie-textschild.png",
    {{QT_TRANSLATE_NOOP("WinVectorSelector", "Städtenamen"), Kind::CityNames, 0, "textschild-stadt.png"},
     {QT_TRANSLATE_NOOP("WinVectorSelector", "Straßennamen"), Kind::StreetNames, 0,
      "textschild-strassen.png"}}};

// An icon of the product's feature data, else of the program's.
QIcon featureIcon(const QString& name) {
    if (name.isEmpty()) return QIcon();
    const QString product = FeatureManager::instance()->dataPath(QStringLiteral("Features/icons/") + name);
    // The product's icon wins. isFile() also refuses a folder, so the search then goes on to the
    // program's own data.
    if (QFileInfo(product).isFile()) return QIcon(product);
    const QString path = programDataFile(QStringLiteral("Features/Icons/") + name);
    return path.isEmpty() ? QIcon() : QIcon(path);
}

// Items start unchecked; groups take their state from their items. They
// are built apart from the tree and put in whole, so that building reports
// no check-mark changes.
TreeWidgetItemVectorElement* makeItem(const QString& text, int kind, int id, const QString& icon,
                                      QTreeWidgetItem* parent = nullptr) {
    auto* item = new TreeWidgetItemVectorElement;
    item->kind = kind;
    item->id = id;
    item->setText(0, text);
    // The key that group() compares. It is the displayed text at first; makeGroup and the POI
    // group overwrite it with the untranslated one, so that a lookup works in every language.
    item->setData(0, Qt::UserRole, text);
    item->setIcon(0, featureIcon(icon));
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsUserCheckable;
    // With this flag Qt derives a group's mark from its children, partly checked when they differ,
    // and a click on the group checks or unchecks all of them.
    if (kind == Kind::Group) flags |= Qt::ItemIsAutoTristate;
    item->setFlags(flags);
    // Qt draws no check box for an item without a check state, so even an unchecked item needs one
    // set.
    item->setCheckState(0, Qt::Unchecked);
    // The parent owns the item from here on. An item made without a parent has no owner until it
    // is put into another item or the tree.
    if (parent) parent->addChild(item);
    return item;
}

// Free functions have no tr() of the class, so the context is named here; it must match the one in
// the QT_TRANSLATE_NOOP entries.
QString tr(const char* text) { return QCoreApplication::translate("WinVectorSelector", text); }

QTreeWidgetItem* makeGroup(const GroupRow& row) {
    auto* group = makeItem(tr(row.text), Kind::Group, 0, QString::fromLatin1(row.icon));
    // fromUtf8 because group names such as "Straßen" hold characters outside ASCII; the icon names
    // are plain ASCII.
    group->setData(0, Qt::UserRole, QString::fromUtf8(row.text));
    for (const ItemRow& i : row.items)
        makeItem(tr(i.text), i.kind, i.id, QString::fromLatin1(i.icon), group);
    return group;
}

// Reads one id field of the settings text. Blanks around a number are allowed, parts that are no
// number are dropped and duplicates collapse: "2, 3,x,3" gives {2, 3}, an empty field the empty
// set.
QSet<int> idSet(const QString& field) {
    QSet<int> ids;
    for (const QString& part : field.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int id = part.trimmed().toInt(&ok);
        if (ok) ids.insert(id);
    }
    return ids;
}

}  // namespace

WinVectorSelector::WinVectorSelector(QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags) {
    setupUi(this);
    connect(twSelectorList, &QTreeWidget::itemChanged, this, &WinVectorSelector::slotItemChanged);
    // Everything starts unchecked here. The stored settings arrive later, through updateTree or
    // slotSwitchProduct.
    rebuildTree();
}

void WinVectorSelector::rebuildTree() {
    updating_ = true;
    twSelectorList->clear();
    FeatureManager* features = FeatureManager::instance();
    // Without a connection the tree stays as clear() left it, empty.
    if (features->connection()) {
        const POICategoryList& categories = features->poiCategories();
        QList<QTreeWidgetItem*> groups;
        for (const GroupRow& g : kRouteGroups) groups << makeGroup(g);
        auto* poi = makeItem(tr(QT_TRANSLATE_NOOP("WinVectorSelector", "POI")), Kind::Group, 0,
                             QStringLiteral("poi.png"));
        poi->setData(0, Qt::UserRole, QStringLiteral("POI"));
        for (int c = 0; c < categories.count(); ++c) {
            const POICategory& category = *categories.at(c);
            // Category names come from the feature data, so they are translated at run time in a
            // context of their own, "POI List".
            auto* group =
                makeItem(QCoreApplication::translate("POI List", category.name.toUtf8().constData()),
                         Kind::Group, 0, category.imageName, poi);
            for (int s = 0; s < category.count(); ++s) {
                const POICategory& sub = *category.child(s);
                // The subtype is the id that goes into the first settings field and to
                // setPOITypeVisible.
                makeItem(QCoreApplication::translate("POI List", sub.name.toUtf8().constData()),
                         Kind::PoiSubcategory, sub.subType, sub.imageName, group);
            }
        }
        // This order is also the order of the ids in settingsText, which walks the tree from top
        // to bottom.
        groups << poi << makeGroup(kLabelGroup);
        twSelectorList->addTopLevelItems(groups);
        twSelectorList->setIconSize(QSize(24, 24));
    }
    updating_ = false;
}

// Searches the top level alone, so a POI category below "POI" is not found.
QTreeWidgetItem* WinVectorSelector::group(const QString& text) const {
    for (int i = 0; i < twSelectorList->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = twSelectorList->topLevelItem(i);
        if (item->data(0, Qt::UserRole).toString() == text) return item;
    }
    return nullptr;
}

void WinVectorSelector::updateTree(const QString& settings) {
    const QStringList parts = settings.split(QLatin1Char(';'));
    // The closing ";" yields an empty fifth part: ";2,3;1;0;" splits into "", "2,3", "1", "0" and
    // "". Hence the test for at least four.
    if (parts.size() < 4) return;
    // setCheckState still reports each changed item to slotItemChanged, which passes it to the
    // feature layer; the flag holds back the settings and the redraw.
    updating_ = true;
    const QSet<int> pois = idSet(parts[0]), streets = idSet(parts[1]);
    // Exactly "1" means on; any other text means off.
    const bool cities = parts[2] == QLatin1String("1"), streetNames = parts[3] == QLatin1String("1");
    for (QTreeWidgetItemIterator it(twSelectorList); *it; ++it) {
        auto* item = static_cast<TreeWidgetItemVectorElement*>(*it);
        bool on = false;
        switch (item->kind) {
            case Kind::PoiSubcategory:
                on = pois.contains(item->id);
                break;
            case Kind::StreetType:
                on = streets.contains(item->id);
                break;
            case Kind::CityNames:
                on = cities;
                break;
            case Kind::StreetNames:
                on = streetNames;
                break;
            default:
                // Setting a group's mark would overwrite the marks of all its children, so the
                // loop goes on to the next item.
                continue;  // groups follow their items
        }
        item->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
    }
    updating_ = false;
}

// With the long-distance hiking routes (16), the motorways (2) and the city names checked the
// result is ";16,2;1;0;": 16 comes first because its group stands higher in the tree.
QString WinVectorSelector::settingsText() const {
    QStringList pois, streets;
    bool cities = false, streetNames = false;
    for (QTreeWidgetItemIterator it(twSelectorList); *it; ++it) {
        const auto* item = static_cast<const TreeWidgetItemVectorElement*>(*it);
        // Partly checked groups stop here; fully checked ones pass but fall into the default case,
        // so groups never enter the text.
        if (item->checkState(0) != Qt::Checked) continue;
        switch (item->kind) {
            case Kind::PoiSubcategory:
                pois << QString::number(item->id);
                break;
            case Kind::StreetType:
                streets << QString::number(item->id);
                break;
            case Kind::CityNames:
                cities = true;
                break;
            case Kind::StreetNames:
                streetNames = true;
                break;
            default:
                break;
        }
    }
    return pois.join(QLatin1Char(',')) + QLatin1Char(';') + streets.join(QLatin1Char(',')) +
           QLatin1Char(';') + QLatin1Char(cities ? '1' : '0') + QLatin1Char(';') +
           QLatin1Char(streetNames ? '1' : '0') + QLatin1Char(';');
}

// Groups have no setting of their own: when a group is clicked, each child whose mark changes
// reports itself.
void WinVectorSelector::passToFeatures(const TreeWidgetItemVectorElement* item) {
    FeatureManager* features = FeatureManager::instance();
    const bool on = item->checkState(0) == Qt::Checked;
    switch (item->kind) {
        case Kind::PoiSubcategory:
            features->setPOITypeVisible(item->id, on);
            break;
        case Kind::StreetType:
            features->setStreetTypeVisible(item->id, on);
            break;
        case Kind::CityNames:
            features->setCityNamesVisible(on);
            break;
        case Kind::StreetNames:
            features->setStreetNamesVisible(on);
            break;
        default:
            break;
    }
}

void WinVectorSelector::slotItemChanged(QTreeWidgetItem* item, int column) {
    if (column != 0 || !item) return;
    passToFeatures(static_cast<TreeWidgetItemVectorElement*>(item));
    // Comes after passToFeatures on purpose: marks set by updateTree must reach the feature layer
    // as well, but must not rewrite the settings they were read from.
    if (updating_) return;
    ConfigManager::instance()->setVectorSettings(settingsText());
    GeoObjectManager::instance()->redraw2D = true;
}

// Passes on unchanged items too. Qt reports no change for a mark that is set to the value it
// already has, so after a product switch the unchecked items would otherwise not be handed over.
void WinVectorSelector::applyToFeatures() {
    for (QTreeWidgetItemIterator it(twSelectorList); *it; ++it)
        passToFeatures(static_cast<const TreeWidgetItemVectorElement*>(*it));
    GeoObjectManager::instance()->redraw2D = true;
}

void WinVectorSelector::slotSwitchProduct() {
    // The order matters: the new items must exist before the marks can be set, and the marks must
    // stand before they are handed over.
    rebuildTree();
    updateTree(ConfigManager::instance()->getVectorSettings());
    applyToFeatures();
}
