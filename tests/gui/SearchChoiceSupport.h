#pragma once
// A chosen street or place shown in the main window's 2D view: the demo
// town with a street name that two villages share (the "Dorfstraße" of
// Ährenfeld and of Überau, 3 km apart), and the checks of one choice made
// in the popup against the view's rectangle, the names the vector layer
// drew and the pixels under the street's own name.
#include "features/FeatureDesignManager.h"
#include "features/FeatureManager.h"
#include "features/StreetLabels.h"
#include "gui/Search/SearchPanelSupport.h"
#include "gui/Search/WinFastSearchPopup.h"
#include "gui/Search/WinSearchV5.h"
#include "gui/TiravelGUI/WinBrevant.h"
#include "gui/Views/CameraJumps.h"
#include "gui/Views/Viewer2D.h"
#include "render/search/SearchMarkManager.h"
#include "tests/gui/SearchTestSupport.h"
#include "tests/support/TestData.h"
#include "tools/featuredb/FeatureDbBuilder.h"

#include <QImage>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <string>

#include <gtest/gtest.h>

namespace test {

class SharedNameTown {
public:
    static SharedNameTown& get() {
        static SharedNameTown town;
        return town;
    }
    QString folder() const { return dir_.filePath(QStringLiteral("town")); }
    // The town's OSM data with the added street.
    featuredb::OsmData data;
    QString error;

private:
    SharedNameTown() {
        const QString osm = dir_.filePath(QStringLiteral("town.osm"));
        if (!demo::writeFeatureOsm(osm, demo::Options(), &error) || !featuredb::readOsmFile(osm, data, &error)) return;
        // A street of three nodes east-west through each village.
        std::int64_t id = 900000000;
        auto village = [&](const char* name) {
            for (const featuredb::OsmNode& n : data.nodes.tagged()) {
                const auto it = n.tags.find("name");
                if (it != n.tags.end() && it->second == name && n.tags.count("place")) return n;
            }
            return featuredb::OsmNode();
        };
        for (const char* name : {"\xC3\x84hrenfeld", "\xC3\x9C" "berau"}) {
            const featuredb::OsmNode at = village(name);
            if (at.lat == 0.0) {
                error = QStringLiteral("no village %1").arg(QString::fromUtf8(name));
                return;
            }
            featuredb::OsmWay way;
            way.id = id++;
            for (int k = -1; k <= 1; ++k) {
                featuredb::OsmNode n;
                n.id = id++;
                n.lat = at.lat + 0.0004;
                n.lon = at.lon + k * 0.003;
                data.nodes.add(n);
                way.nodes.push_back(n.id);
            }
            way.tags = {{"highway", "residential"}, {"name", "Dorfstra\xC3\x9F" "e"}};
            data.ways.push_back(way);
        }
        data.nodes.finish();
        featuredb::BuildOptions build;
        build.coordSystem = csGK;
        build.zone = demo::kGKZone;
        featuredb::buildFeatures(data, folder(), build, &error);
    }
    QTemporaryDir dir_;
};

// The town as the program's feature data, every street shown with its
// name (as the program's settings show them); names hidden again when it
// goes.
class SharedNameTownInUse {
public:
    SharedNameTownInUse() {
        SharedNameTown& town = SharedNameTown::get();
        EXPECT_TRUE(town.error.isEmpty()) << town.error.toStdString();
        ok = town.error.isEmpty() && useFeatureFolder(town.folder()) && SearchEngineV6::instance()->isRunning();
        FeatureManager* m = FeatureManager::instance();
        m->evictAllCells();
        FeatureDesignManager::instance()->reload();
        for (int t = 1; t <= 19; ++t) m->setStreetTypeVisible(t, true);
        m->setStreetNamesVisible(true);
        m->setCityNamesVisible(true);
    }
    ~SharedNameTownInUse() {
        FeatureManager* m = FeatureManager::instance();
        m->setStreetNamesVisible(false);
        m->setCityNamesVisible(false);
        clearStreetLabels();
    }
    bool ok = false;
};

// The boxes (local 2D model) of the ways of a name in the town's data that
// lie together, one per group of ways less than 300 m apart.
inline std::vector<BBox2D> streetBoxes(const std::string& utf8Name) {
    const featuredb::OsmData& data = SharedNameTown::get().data;
    const CoordManager* cm = CoordManager::instance();
    std::vector<BBox2D> boxes;
    for (const featuredb::OsmWay& way : data.ways) {
        const auto name = way.tags.find("name");
        if (name == way.tags.end() || name->second != utf8Name || !way.tags.count("highway")) continue;
        BBox2D box;
        for (std::int64_t ref : way.nodes) {
            const featuredb::OsmNode& n = data.nodes.at(ref);
            box.add(cm->convertGeoTo2D(n.lon, n.lat, true));
        }
        auto near = std::find_if(boxes.begin(), boxes.end(), [&](const BBox2D& b) {
            BBox2D grown = b;
            grown.add(P2D(b.min.x - 300, b.min.y - 300));
            grown.add(P2D(b.max.x + 300, b.max.y + 300));
            return grown.contains(box.min) || grown.contains(box.max) || box.contains(b.min);
        });
        if (near != boxes.end())
            near->add(box);
        else
            boxes.push_back(box);
    }
    return boxes;
}

// The cell level the vector layer loads for a 2D view: the first whose
// cells are no wider than the view's wider side, at most the finest.
inline int loadedLevel(const BBox2D& view) {
    const FeatureManager* features = FeatureManager::instance();
    const double root = features->bbox().width(), e = std::max(view.width(), view.height());
    int level = 1;
    while (root / std::pow(2.0, level) > e) ++level;
    return std::min(level, features->defaultLevel());
}

// Paints the 2D view until the vector layer has loaded its cells and placed
// its names (and a few frames after).
inline void settleNames(Viewer2D* view) {
    int quiet = 0;
    for (int i = 0; i < 3000 && quiet < 10; ++i) {
        view->slotProcessPaintGL();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const bool busy = FeatureManager::instance()->needsRedraw() || !FeatureManager::instance()->viewComplete();
        quiet = busy ? 0 : quiet + 1;
    }
}

// The placed labels of a name (Latin-1), their boxes in local coordinates.
inline std::vector<BBox2D> labelsOf(const std::string& latin1) {
    std::vector<BBox2D> out;
    const CoordManager* cm = CoordManager::instance();
    for (const PlacedStreetLabel& l : placedStreetLabels())
        if (l.text == latin1) out.push_back(BBox2D(cm->subtractOrigin(l.box.min), cm->subtractOrigin(l.box.max)));
    return out;
}

// The share of the search mark's red among the pixels of a box of the
// view (local coordinates).
inline double redShare(const QImage& picture, const BBox2D& view, const BBox2D& box) {
    const double sx = picture.width() / view.width(), sy = picture.height() / view.height();
    const int x0 = std::max(0, int((box.min.x - view.min.x) * sx)), x1 = std::min(picture.width() - 1, int((box.max.x - view.min.x) * sx));
    const int y0 = std::max(0, int((view.max.y - box.max.y) * sy)), y1 = std::min(picture.height() - 1, int((view.max.y - box.min.y) * sy));
    int red = 0, all = 0;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const QRgb p = picture.pixel(x, y);
            ++all;
            if (qRed(p) > 200 && qGreen(p) < 60 && qBlue(p) < 60) ++red;
        }
    return all ? double(red) / all : 0.0;
}

struct Choice {
    const char* what;
    QSize window;     // the main window's size
    bool street;      // typed into the street field, else the place field
    const char* typed;
    const char* entry;  // the popup entry taken (UTF-8)
    P2D before;         // the view's centre before, local metres from the town's centre
};

// Makes the choice in the window's popup and checks what the 2D view shows.
inline void checkChoice(WinBrevant* w, const Choice& c) {
    SCOPED_TRACE(c.what);
    w->resize(c.window);
    QTest::qWait(1);
    QCoreApplication::processEvents();
    WinSearchV5* panel = w->searchV5();
    Viewer2D* view = Viewer2D::instance();
    ASSERT_NE(view, nullptr);
    const CoordManager* cm = CoordManager::instance();
    // The town's centre: Glidorf's place node.
    P2D centre;
    for (const featuredb::OsmNode& n : SharedNameTown::get().data.nodes.tagged()) {
        const auto it = n.tags.find("name");
        if (it != n.tags.end() && it->second == "Glidorf" && n.tags.count("place"))
            centre = cm->convertGeoTo2D(n.lon, n.lat, true);
    }
    const P2D start(centre.x + c.before.x, centre.y + c.before.y);
    view->zoomToRegion(start.x - 400, start.y - 400, start.x + 400, start.y + 400, true);
    view->slotProcessPaintGL();

    QLineEdit* field = c.street ? static_cast<QLineEdit*>(panel->leStreetname) : panel->leCityName;
    panel->leCityName->clear();
    panel->leStreetname->clear();
    panel->popup()->hide();
    field->setFocus();
    QTest::keyClicks(field, QString::fromUtf8(c.typed));
    WinFastSearchPopup* popup = panel->popup();
    ASSERT_TRUE(waitFor([&] { return popup->isVisible() && popup->entryCount() > 0; }));
    int index = -1;
    for (int i = 0; i < popup->entryCount(); ++i)
        if (popup->entry(i)->plainText() == QString::fromUtf8(c.entry)) index = i;
    ASSERT_GE(index, 0) << "no entry " << c.entry;
    QTest::mouseClick(popup->entry(index), Qt::LeftButton);
    ASSERT_FALSE(popup->isVisible());
    settleNames(view);

    BBox2D shown;
    view->getViewRegion(&shown, true);
    const double names = searchpanel::streetNameViewSize();
    SearchMarkManager* marks = SearchMarkManager::instance();
    BBox2D target;
    std::string latin1;
    if (c.street) {
        latin1 = QString::fromUtf8(c.entry).toLatin1().toStdString();
        // The pieces nearest the view's centre before.
        const std::vector<BBox2D> boxes = streetBoxes(c.entry);
        ASSERT_FALSE(boxes.empty());
        auto gap = [&](const BBox2D& b) {
            return std::hypot(std::max({0.0, b.min.x - start.x, start.x - b.max.x}),
                              std::max({0.0, b.min.y - start.y, start.y - b.max.y}));
        };
        target = *std::min_element(boxes.begin(), boxes.end(),
                                   [&](const BBox2D& a, const BBox2D& b) { return gap(a) < gap(b); });
        ASSERT_FALSE(marks->streetMarks.empty());
        for (const auto& m : marks->streetMarks) {
            const BBox2D b(cm->subtractOrigin(m.shape.bbox().min), cm->subtractOrigin(m.shape.bbox().max));
            EXPECT_TRUE(shown.contains(b)) << "a marked piece outside the view";
        }
    } else {
        ASSERT_EQ(marks->placeMarks.size(), 1u);
        const P2D at = cm->convertGeoTo2D(marks->placeMarks[0].longitude, marks->placeMarks[0].latitude, true);
        target = BBox2D(at, at);
    }
    EXPECT_TRUE(shown.contains(target)) << "view " << shown.min.x << " " << shown.min.y << " " << shown.max.x << " "
                                        << shown.max.y << ", target " << target.min.x << " " << target.min.y << " "
                                        << target.max.x << " " << target.max.y;
    // The most detailed scale that holds it: the target fills most of the
    // view in one direction, or the view is a street-name view of the
    // smallest kind.
    const double fill = std::max(target.width() / shown.width(), target.height() / shown.height());
    if (c.street) {
        EXPECT_TRUE(fill > 0.6 || std::max(shown.width(), shown.height()) < 0.5 * names)
            << "fill " << fill << ", view " << shown.width() << " x " << shown.height() << ", names below " << names;
    }
    // Names are possible where the smallest view of the map's shape that
    // holds the target with a little room stays below the name size.
    const double aspect = shown.width() / shown.height();
    const double needW = std::max(1.15 * target.width(), 1.15 * target.height() * aspect);
    const bool namesFit = std::max(needW, needW / aspect) * 1.15 < names;
    if (c.street && namesFit) {
        EXPECT_GE(loadedLevel(shown), FeatureManager::instance()->streetNameLevel());
        EXPECT_LT(std::max(shown.width(), shown.height()), names);
    }
    if (!c.street || !namesFit) return;
    // The street's name is drawn, and the mark lies under it.
    const std::vector<BBox2D> labels = labelsOf(latin1);
    ASSERT_FALSE(labels.empty()) << "no name " << c.entry << " drawn";
    const QImage picture = view->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    if (keepPictures()) picture.save(QString::fromStdString(keptPath(std::string("choice-") + c.what + ".png")));
    for (const BBox2D& label : labels)
        if (shown.contains(label)) {
            EXPECT_LT(redShare(picture, shown, label), 0.15) << "the mark covers the name";
        }
}

}  // namespace test
