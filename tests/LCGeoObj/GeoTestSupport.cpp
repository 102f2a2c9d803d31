/*
 * Builds the surroundings the geo-object tests run in. An environment registered before main
 * creates a temporary home, the Qt application, the undo stack and the current product for the
 * whole test program, and the fixture empties the shared managers around its tests. The helpers
 * work on those same singletons, so they rely on both steps having run. A round trip saves the
 * manager's objects, empties the manager and reads the file back into it.
 */
#include "tests/LCGeoObj/GeoTestSupport.h"

#include "LCGeoObj/PathEditLogic.h"
#include "app/Product.h"
#include "coords/CoordManager.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include "tests/support/TempHome.h"
#include <QUndoStack>

namespace {

// One process-wide application, undo stack and product for every test.
class GeoEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        home_ = new test::TempHome();
        // QApplication keeps a reference to argc and uses argv for as long as it lives, so these
        // outlive SetUp by being static.
        static int argc = 1;
        static char name[] = "test_lcgeoobj";
        static char* argv[] = {name, nullptr};
        // A widget application (the format dialogs), on Qt's offscreen
        // platform unless one is chosen; a test program with a main of its
        // own has made it already.
        if (!QCoreApplication::instance()) {
            if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
            app_ = new QApplication(argc, argv);
        }
        stackParent_ = new QObject();
        QtUndoStack::instance(stackParent_)->setUndoLimit(25);
        product_ = geotest::makeCurrentTestProduct(home_->path());
    }
    void TearDown() override {
        // The current product is unset before its owner deletes it, so no global pointer to a dead
        // product remains. The home goes last because the product was made on its path.
        Product::setCurrent(nullptr);
        product_.reset();
        delete stackParent_;
        // The application stays: its platform plugin, unloaded with it, would
        // leave its font caches as leaks of an unknown module.
        app_ = nullptr;
        delete home_;
    }

private:
    test::TempHome* home_ = nullptr;
    QCoreApplication* app_ = nullptr;
    QObject* stackParent_ = nullptr;
    std::unique_ptr<Product> product_;
};

// The variable exists for its initialiser, which registers the environment before the tests run.
// GoogleTest takes ownership, so nothing here deletes it.
[[maybe_unused]] ::testing::Environment* const env = ::testing::AddGlobalTestEnvironment(new GeoEnvironment);

}  // namespace

namespace geotest {

void GeoTest::SetUp() {
    useDemoArea();
    PathEditLogic::instance()->setObject(nullptr);
    PathEditLogic::instance()->resetAddModes();
    gom()->clear();
    undo()->clear();
    ProjectManager::instance()->setAlwaysNewFormat(false);
}

void GeoTest::TearDown() {
    undo()->clear();
    gom()->clear();
}

int GeoTest::undoCount() const { return undo()->stack()->count(); }

// Latin-1 turns each character back into its byte, and the bytes are then decoded together: an
// a-umlaut held as the two characters U+00C3 U+00A4 becomes the bytes C3 A4 and then one
// character.
QString closeToText(XML_File& root) { return QString::fromUtf8(root.closeToString().toLatin1()); }

PathPoint pointAt(double x, double y) {
    PathPoint p;
    p.set2DPosition(x, y);
    return p;
}

Path* makeLine(int n, bool add, const QString& name) {
    auto* path = new Path(Path::kLine);
    path->setName(name);
    for (int i = 0; i < n; ++i) path->addPoint(pointAt(1000.0 + 100.0 * i, 2000.0), true);
    if (add) GeoObjectManager::instance()->addObject(path);
    return path;
}

// A failed save returns before the manager is cleared, so the objects are still there; after a
// successful one, whatever the manager holds came from the file.
bool roundTrip(const test::TempDir& dir, double version) {
    const QString file = QString::fromStdString(dir.file("roundtrip.vxt"));
    ProjectManager* pm = ProjectManager::instance();
    if (!pm->saveObjectsAsProject(file, version, GeoObjectManager::instance()->objects())) return false;
    GeoObjectManager::instance()->clear();
    return pm->readProject(file, true);
}

std::string projectText(const test::TempDir& dir, double version) {
    const QString file = QString::fromStdString(dir.file("text.vxt"));
    if (!ProjectManager::instance()->saveObjectsAsProject(file, version,
                                                          GeoObjectManager::instance()->objects()))
        return std::string();
    return test::readFile(file.toStdString());
}

}  // namespace geotest
