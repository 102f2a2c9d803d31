// The editing demo projects and the demo product's recent projects.
#include "tests/LCGeoObj/GeoTestSupport.h"

#include "app/Product.h"
#include "app/UserDatabase.h"
#include "tools/demodata/DemoData.h"

#include <QFileInfo>

using namespace geotest;

namespace {

// The folder is a member, so every test starts with an empty one of its own.
class DemoEditProjects : public GeoTest {
protected:
    QString folder() const { return QString::fromStdString(dir.path()); }
    QString file(const char* name) const { return folder() + QLatin1Char('/') + QString::fromUtf8(name); }
    LCGeoObject* named(const char* name) const { return gom()->findObjectByName(QString::fromUtf8(name)); }
    // Reads the list back through a fresh database object, for the current product. The entries
    // are handed over as raw pointers that the caller must delete.
    static QStringList recent() {
        UserDatabase db(Product::getVendorDataDir());
        db.setProduct(Product::current()->getProduct());
        QStringList out;
        for (LastProjectEntry* e : db.getLastProjects()) {
            out << e->getFileName();
            delete e;
        }
        return out;
    }
    test::TempDir dir;
};

TEST_F(DemoEditProjects, ObjectsForTheEditingTools) {
    QString error;
    ASSERT_TRUE(demo::writeEditProjects(folder(), demo::Options(), &error)) << error.toStdString();
    EXPECT_EQ(gom()->count(), 0) << "the generator leaves the object list empty";
    ProjectManager* pm = ProjectManager::instance();
    ASSERT_TRUE(pm->openProject(file(demo::kEditProject)));

    // Three points within a few metres of each other.
    std::vector<P2D> stack;
    for (const char* name : demo::kOverlapPoints) {
        auto* p = dynamic_cast<POI*>(named(name));
        ASSERT_NE(p, nullptr) << name;
        stack.push_back(p->geoPosition());
    }
    // The tolerance is in degrees and allows neighbours to differ slightly, while the count
    // compares exactly: a result of 1 means a point equals none but itself.
    for (const P2D& p : stack) {
        EXPECT_NEAR(p.x, stack[0].x, 1e-4);  // about 7 m in longitude
        EXPECT_NEAR(p.y, stack[0].y, 1e-4);
        EXPECT_EQ(std::count(stack.begin(), stack.end(), p), 1) << "distinct positions";
    }

    auto* locked = dynamic_cast<Path*>(named(demo::kLockedLine));
    ASSERT_NE(locked, nullptr);
    EXPECT_TRUE(locked->isLocked());

    auto* west = dynamic_cast<Path*>(named(demo::kMeetingLines[0]));
    auto* east = dynamic_cast<Path*>(named(demo::kMeetingLines[1]));
    ASSERT_TRUE(west && east);
    // Compared without tolerance: the last point of one line has to be the very position where the
    // other begins.
    EXPECT_EQ(west->point(west->pointCount() - 1)->geoPosition(), east->point(0)->geoPosition());
    EXPECT_FALSE(west->isLocked() || east->isLocked());

    auto* feeder = dynamic_cast<Path*>(named(demo::kLinkedLine));
    auto* spring = dynamic_cast<POI*>(named(demo::kLinkedPoint));
    ASSERT_TRUE(feeder && spring);
    // The count is asserted first because the two checks after it use index 0.
    ASSERT_EQ(feeder->collectLinkedPoints(), 1);
    EXPECT_EQ(feeder->linkedPointIndex(0), demo::kLinkedPointIndex);
    EXPECT_EQ(feeder->linkIdAt(0), spring->id());
    EXPECT_EQ(feeder->point(demo::kLinkedPointIndex)->geoPosition(), spring->geoPosition());
    // The link is kept on both sides, so the point must also know the line that refers to it.
    EXPECT_EQ(spring->linkedPaths().count(feeder->id()), 1u);

    // Route type 4 is stored as surface class 30 on type-0 ways.
    auto* trail = dynamic_cast<Path*>(named(demo::kMtbRoute));
    ASSERT_NE(trail, nullptr);
    EXPECT_EQ(trail->pathDrawType(), Path::kRouting);
    // Collected in a map, so the stored order does not matter, yet a surplus or absent parameter
    // still fails the comparison of the whole map.
    std::map<std::string, int> params;
    for (int i = 0; i < trail->routingParameterCount(); ++i) {
        std::string key;
        int value = 0;
        ASSERT_TRUE(trail->routingParameter(i, key, value));
        params[key] = value;
    }
    EXPECT_EQ(params, (std::map<std::string, int>{{"Streckenbeschaffenheit", 30}, {"Typ", 0}}));
    EXPECT_EQ(trail->routingPointCount(), 2);

    // The project manager is shared, so it is reset before each further project is opened and once
    // more at the end, leaving nothing for the next test.
    pm->reset();
    ASSERT_TRUE(pm->openProject(file(demo::kOldFormatProject)));
    EXPECT_DOUBLE_EQ(pm->formatVersion(), 1.9);
    EXPECT_EQ(gom()->count(), 2);
    pm->reset();
    ASSERT_TRUE(pm->openProject(file(demo::kEmptyProject)));
    EXPECT_EQ(pm->objectCount(), 0);
    pm->reset();
}

TEST_F(DemoEditProjects, RecentProjectsWithOneMissingFile) {
    QString error;
    // Both generators have to run: the recent list is then checked against the files on disk, and
    // all but one must exist.
    ASSERT_TRUE(demo::writeGeoObjects(folder(), demo::Options(), &error)) << error.toStdString();
    ASSERT_TRUE(demo::writeEditProjects(folder(), demo::Options(), &error)) << error.toStdString();
    const QStringList all = demo::editDemoRecentProjects(folder());
    ASSERT_EQ(all.size(), 5);
    // The database gives the four newest, newest first.
    const QStringList expected{all[4], all[3], all[2], all[1]};
    EXPECT_EQ(recent(), expected);
    int missing = 0;
    // The negated result adds 1 for each file that is not there.
    for (const QString& f : all) missing += !QFileInfo::exists(f);
    EXPECT_EQ(missing, 1);
    EXPECT_FALSE(QFileInfo::exists(file(demo::kMissingProject)));
    // A second run leaves the list as it is.
    ASSERT_TRUE(demo::writeEditProjects(folder(), demo::Options(), &error));
    EXPECT_EQ(recent(), expected);
}

}  // namespace
