// The bridge to the training library with the stand-in library: finding and
// checking the installation, the version, the hand-over of the project and
// its restoration, riders, lines, products and the readers of the
// installation's files.
#include "services/VelmarFacade2.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLibrary>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/POI.h"
#include "LCGeoObj/Path.h"
#include "LCGeoObj/PathPoint.h"
#include "LCGeoObj/ProjectManager.h"
#include "UtilsLib/LocalSettings.h"
#include "render/Camera.h"

namespace {

// Records what the bridge asks of the windows.
class RecordingHost : public VelmarHost {
public:
    void* applicationHandle() override { return nullptr; }
    void* window2DHandle() override { return nullptr; }
    void* window3DHandle() override { return nullptr; }
    void setMainWindowVisible(bool on) override { mainVisible = on; }
    void return2DView() override {}
    void return3DView() override {}
    void hideViewDecorations() override { ++decorationsHidden; }
    void update2D() override {}
    void update3D() override {}
    void zoom2DTo(const BBox2D&) override { ++zooms; }
    void set3DCamera(const Camera&) override {}
    P3D map2DTo3D(const P2D& p) override { return P3D(p.x, p.y, 0.0); }
    DispManager* display3D() override { return nullptr; }
    void set3DPainting(bool) override {}
    QTranslator* programTranslator() override { return nullptr; }

    bool mainVisible = true;
    int decorationsHidden = 0;
    // Counted rather than flagged, so that a test can note the figure and later show that no
    // further zoom came.
    int zooms = 0;
};

// The bridge is a singleton and outlives each test, while the host and the three temporary folders
// belong to the fixture. SetUp points the settings and the bridge at them, and TearDown takes both
// away again before the members are destroyed.
class VelmarBridge : public ::testing::Test {
public:
    void SetUp() override {
        // A fatal failure here makes GoogleTest skip the test body, so no test runs without its
        // folders.
        ASSERT_TRUE(settings.isValid() && install.isValid() && common.isValid());
        LocalSettings::setFolder(settings.path());
        LocalSettings::setValue(QStringLiteral("Folders/CommonAppData"), common.path());
        ProjectManager::instance()->reset();
        bridge->setHost(&host);
    }
    void TearDown() override {
        // Closed while the host is still set, since closing may call it. The pointer is cleared
        // next because the host dies with the fixture.
        bridge->close();
        bridge->setHost(nullptr);
        ProjectManager::instance()->reset();
        LocalSettings::setFolder(QString());
    }
    // The variant as the installation's "Pavorin2.so", the machine key
    // naming the folder.
    void installVariant(const char* built, const QString& folder) {
        QDir().mkpath(folder);
        const QString target = folder + QStringLiteral("/Pavorin2.so");
        // QFile::copy does not overwrite an existing file, so an earlier copy has to go first.
        QFile::remove(target);
        ASSERT_TRUE(QFile::copy(QString::fromLocal8Bit(built), target));
        ::chmod(QFile::encodeName(target).constData(), 0755);
        LocalSettings::setMachineString(VelmarFacade2::registryKey(1), QStringLiteral("INSTDIR"), folder);
    }
    // Each build in a folder of its own (a loaded library stays loaded).
    void load(const char* built) {
        const QString folder = install.path() + QStringLiteral("/") + QString::number(++loads);
        installVariant(built, folder);
        bridge->loadLibrary(1);
        // Named without symbolic links, so that fakeFn resolves into the library the bridge was
        // given and reads that copy's counters and log.
        fake.setFileName(QFileInfo(folder + QStringLiteral("/Pavorin2.so")).canonicalFilePath());
    }
    int loads = 0;
    template <typename F>
    F fakeFn(const char* name) {
        // resolve() gives null for a name that is not exported. Apart from the guarded lookup in
        // the version test, callers call the result at once, so the name must exist.
        return reinterpret_cast<F>(fake.resolve(name));
    }
    std::string runScript(const char* script) {
        // The script is set before start(), because PV_Execute runs it from there. Setting it also
        // empties the log, so the returned text covers this run only; it is copied out of the
        // library's own buffer.
        fakeFn<void (*)(const char*)>("FakePavorin_SetScript")(script);
        EXPECT_TRUE(bridge->start());
        return fakeFn<const char* (*)()>("FakePavorin_Log")();
    }
    // In each P2D x is the longitude and y the latitude: P2D(8, 48) lies at 8 degrees east, 48
    // degrees north.
    Path* addLine(const QString& name, bool visible, std::initializer_list<P2D> lonLat) {
        auto* line = new Path(Path::kLine);
        for (const P2D& g : lonLat) {
            PathPoint p;
            p.setGeoPosition(g.x, g.y);
            line->addPoint(p, true);
        }
        GeoObjectManager::instance()->addObject(line);
        line->setName(name);
        line->setVisible(visible);
        return line;
    }
    int projectObjects() { return int(GeoObjectManager::instance()->allObjects().size()); }

    QTemporaryDir settings, install, common;
    RecordingHost host;
    VelmarFacade2* bridge = VelmarFacade2::instance();
    QLibrary fake;
};

// Each case spoils one condition for an installation; both isInstalled() and start() must then
// refuse.
TEST_F(VelmarBridge, InstallationsThatHideTheCommand) {
    struct Case {
        const char* what;
        std::function<void(VelmarBridge&)> make;
    } cases[] = {
        {"no INSTDIR", [](VelmarBridge&) {}},
        {"no library",
         [](VelmarBridge& t) {
             // The folder exists but holds no Pavorin2.so yet. This case has to stay ahead of the
             // one that installs straight into install.path().
             LocalSettings::setMachineString(VelmarFacade2::registryKey(1), QStringLiteral("INSTDIR"),
                                             t.install.path());
         }},
        {"folder writable by others",
         [](VelmarBridge& t) {
             // The library itself keeps mode 0755 from installVariant, so the folder's 0777 is the
             // one thing to object to. chmod is used because, unlike a mode given at creation, it
             // is not narrowed by the umask.
             const QString open = t.install.path() + QStringLiteral("/offen");
             t.installVariant(FAKE_PAVORIN_2006, open);
             ::chmod(QFile::encodeName(open).constData(), 0777);
         }},
        {"library writable by the group",
         [](VelmarBridge& t) {
             // The reverse of the case before: the temporary folder is private to its owner, and
             // 0775 adds only the group's write bit to the library.
             t.installVariant(FAKE_PAVORIN_2006, t.install.path());
             ::chmod(QFile::encodeName(t.install.path() + QStringLiteral("/Pavorin2.so")).constData(), 0775);
         }},
        {"relative folder",
         [](VelmarBridge&) {
             // A relative path would depend on the working directory of the process.
             LocalSettings::setMachineString(VelmarFacade2::registryKey(1), QStringLiteral("INSTDIR"),
                                             QStringLiteral("pavorin"));
         }},
    };
    for (const Case& c : cases) {
        // Cleared before each case, so that no case inherits the INSTDIR of the one before it.
        LocalSettings::removeMachineKey(VelmarFacade2::registryKey(1));
        c.make(*this);
        bridge->loadLibrary(1);
        EXPECT_FALSE(bridge->isInstalled()) << c.what;
        EXPECT_FALSE(bridge->start()) << c.what;
    }
    // The data folder is made all the same.
    EXPECT_TRUE(QFileInfo(common.path() + QStringLiteral("/VELMAR/Pavorin")).isDir());
    // Only the key text is checked for number 3; nothing is loaded from it.
    EXPECT_EQ(VelmarFacade2::registryKey(3),
              QStringLiteral("SOFTWARE\\Lumicarta\\VELMAR\\SILVANE DEMO\\Glidora\\4.0"));
}

// Two builds fail for different reasons, one by its version number and one by the absence of
// PV_Initialize. Both count as installed and yet incompatible. The 2006 build then shows that the
// same steps do succeed.
TEST_F(VelmarBridge, OtherVersionsAreIncompatibleAndNeverInitialised) {
    for (const char* built : {FAKE_PAVORIN_2005, FAKE_PAVORIN_NOINIT}) {
        load(built);
        EXPECT_TRUE(bridge->isInstalled()) << built;
        EXPECT_TRUE(bridge->isIncompatible()) << built;
        EXPECT_FALSE(bridge->start());
        // No callback may be handed over before the library has passed its checks. Each copy has
        // its own counters, which start at 0.
        EXPECT_EQ(fakeFn<int (*)()>("FakePavorin_SetterCalls")(), 0) << built;
        if (auto calls = fakeFn<int (*)()>("FakePavorin_InitializeCalls")) {
            EXPECT_EQ(calls(), 0) << built;
        }
    }
    load(FAKE_PAVORIN_2006);
    EXPECT_FALSE(bridge->isIncompatible());
    // Loading alone initialises the library; start() has not been called for this build.
    EXPECT_EQ(fakeFn<int (*)()>("FakePavorin_InitializeCalls")(), 1);
    // One call for each entry of PV_SETTER_LIST, so this number changes with the length of that
    // list.
    EXPECT_EQ(fakeFn<int (*)()>("FakePavorin_SetterCalls")(), 35);
}

// One hidden line, one visible line and one visible point make up the project, so a restoration
// that set everything to one state would show up.
TEST_F(VelmarBridge, TheProjectIsHandedOverAndRestored) {
    load(FAKE_PAVORIN_2006);
    ASSERT_TRUE(bridge->isInstalled());
    Path* hidden = addLine(QStringLiteral("Erste"), false, {P2D(8, 48)});
    Path* shown = addLine(QStringLiteral("Zweite"), true, {P2D(8.5, 48.5)});
    auto* point = new POI(0, 2);
    GeoObjectManager::instance()->addObject(point);
    point->setVisible(true);
    const int before = projectObjects();

    // The script ends in "close", so the bridge is already inactive when runScript returns.
    const std::string log = runScript("pois\nriders\nlang\nclose\n");
    // The figure after each name is the visibility before the hand-over; the point is not among
    // the headers.
    EXPECT_EQ(std::string(fakeFn<const char* (*)()>("FakePavorin_Headers")()), "Erste:0,Zweite:1");
    // Entries are joined by ';' in script order, and "close" writes none.
    EXPECT_EQ(log, "pois=1;riders=99;lang=1031");
    EXPECT_FALSE(bridge->isActive());
    EXPECT_TRUE(host.mainVisible);
    EXPECT_FALSE(hidden->isVisible());
    EXPECT_TRUE(shown->isVisible());
    EXPECT_TRUE(point->isVisible());  // points come back as they were
    // The objects made for the riders are gone again.
    EXPECT_EQ(projectObjects(), before);

    // Started again: again 99 riders, and nothing more left behind.
    fakeFn<void (*)(const char*)>("FakePavorin_SetScript")("riders\n");
    // This script has no "close", so the bridge stays active and the state during a session can be
    // checked.
    ASSERT_TRUE(bridge->start());
    EXPECT_EQ(std::string(fakeFn<const char* (*)()>("FakePavorin_Log")()), "riders=99");
    // Three project objects for each of the 99 riders, 297 in all, exist until close().
    EXPECT_EQ(projectObjects(), before + 3 * 99);
    EXPECT_FALSE(bridge->start());  // already running
    EXPECT_FALSE(point->isVisible());
    bridge->close();
    EXPECT_EQ(projectObjects(), before);
}

// Valid rider numbers run from 0 to 98. The script sets rider 0, then tries 99 and -1 just past
// both ends, and 200 and -5 further out for names and images.
TEST_F(VelmarBridge, RidersOutOfRangeAreIgnored) {
    load(FAKE_PAVORIN_2006);
    runScript("pos 0 8.25 48.25\npos 99 1 1\npos -1 1 1\nname 200 x\nimages -5 a b\n");
    // Fatal on a mismatch, because the lines below index the riders.
    ASSERT_EQ(bridge->riders().size(), 99u);
    EXPECT_NEAR(bridge->riders()[0]->marker2D->geoPosition().x, 8.25, 1e-9);
    EXPECT_TRUE(bridge->riders()[0]->marker2D->isVisible());
    for (std::size_t i = 1; i < 99; ++i) ASSERT_FALSE(bridge->riders()[i]->marker2D->isVisible()) << i;
    // The result is the number of riders, not of markers that were visible: only rider 0 was
    // shown.
    EXPECT_EQ(bridge->hideAllPositions(), 99);
}

TEST_F(VelmarBridge, LinesShownByTheLibrary) {
    load(FAKE_PAVORIN_2006);
    Path* line = addLine(QStringLiteral("Runde"), true, {P2D(8, 48), P2D(8.1, 48.1)});
    // The id is known only at run time, so it is put into the script through %1, which arg()
    // replaces in both places.
    const QString id = QString::number(line->id());

    // A project line by its id, then one that is gone: nothing shown, the
    // 2D view left alone.
    std::string log =
        runScript(QStringLiteral("getpath %1\ngetpath 12345\nshowproject %1\n").arg(id).toUtf8().constData());
    EXPECT_EQ(log, "path=2,-1;path=null");
    EXPECT_EQ(bridge->shownLine(), line);
    EXPECT_TRUE(line->isVisible());
    // Noted after the project line was shown, so the check below covers only the two calls that
    // follow.
    const int zooms = host.zooms;
    bridge->showPath(nullptr);
    EXPECT_FALSE(line->isVisible());
    PV_Course gone{};
    gone.isProjectLine = true;
    // An id that no object of this small project is expected to have.
    gone.id = 777;
    bridge->showPath(&gone);
    EXPECT_EQ(bridge->shownLine(), nullptr);
    EXPECT_EQ(host.zooms, zooms);

    // A course of the library's own becomes a temporary line; its id is
    // taken unless a project object has it.
    const int before = projectObjects();
    PV_CoursePoint pts[2]{};
    pts[0].longitude = 8.2, pts[0].latitude = 48.2;
    pts[1].longitude = 8.3, pts[1].latitude = 48.3;
    PV_Course own{};
    own.name = "Kurs";
    own.remark = "";
    own.points = pts;
    own.pointCount = 2;
    // Clashes with the project line on purpose: the temporary line must then get a different id.
    // The free id 424242 further down is kept as it is.
    own.id = qint64(line->id());
    bridge->showPath(&own);
    ASSERT_TRUE(bridge->shownLine());
    EXPECT_FALSE(bridge->shownLineIsProjectLine());
    EXPECT_NE(bridge->shownLine()->id(), line->id());
    EXPECT_EQ(bridge->shownLine()->pointCount(), 2);
    EXPECT_EQ(projectObjects(), before + 1);
    own.id = 424242;
    bridge->showPath(&own);  // the first temporary line goes
    EXPECT_EQ(bridge->shownLine()->id(), LCGUID(424242));
    // Still one more than before, not two, as the second temporary line replaces the first.
    EXPECT_EQ(projectObjects(), before + 1);
    bridge->close();
    EXPECT_EQ(bridge->shownLine(), nullptr);
    EXPECT_EQ(projectObjects(), before - 3 * 99);
}

TEST(VelmarFiles, BorderSquareMakesAProductPossible) {
    // The first border is a square from 7 to 9 degrees of longitude and 47 to 49 of latitude, the
    // second a small triangle at the origin. Both repeat their first vertex at the end.
    QTemporaryDir a, b, none;
    const char square[] = "7,47\n9,47\n9,49\n7,49\n7,47\n";
    for (const QTemporaryDir* d : {&a, &b}) {
        // Closed at the end of each pass, which flushes the text to disk before the borders are
        // read.
        QFile f(d->path() + QStringLiteral("/border_poly"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(d == &a ? square : "0,0\n1,0\n1,1\n0,0\n");
    }
    // A product's number is its folder's position in this list: a is 1 and b is 2. The folder at 0
    // has no border file.
    const QStringList folders{none.path(), a.path(), b.path(), QString()};
    struct Case {
        std::vector<P2D> points;
        std::vector<int> products;
    } cases[] = {
        {{P2D(8, 48), P2D(7.5, 48.9)}, {1}},
        {{P2D(8, 48), P2D(9.5, 48)}, {}},  // one point outside
        {{P2D(0.5, 0.25)}, {2}},
        {{}, {}},  // no points
    };
    // A product counts only if its border holds all the points: (9.5, 48) lies east of 9 and rules
    // out product 1, although (8, 48) is inside. A course without points gets no product.
    for (const Case& c : cases) {
        std::vector<PV_CoursePoint> pts(c.points.size());
        for (std::size_t i = 0; i < pts.size(); ++i)
            pts[i].longitude = c.points[i].x, pts[i].latitude = c.points[i].y;
        PV_Course course{};
        // The course only borrows the points, so pts has to outlive the call.
        course.points = pts.data();
        course.pointCount = int32_t(pts.size());
        EXPECT_EQ(VelmarFacade2::possibleProducts(&course, folders), c.products);
    }
}

TEST(VelmarFiles, BorderFilesWithinTheirCaps) {
    // The blank line gives no vertex, while a line with just "9" does, with 0 as its latitude.
    // That makes three.
    EXPECT_EQ(VelmarFacade2::readBorder(QByteArray("7,47\r\n\n x ,48.5\n9\n")).size(), 3u);
    const std::vector<P2D> v = VelmarFacade2::readBorder(QByteArray("7,47\r\n\n x ,48.5\n9\n"));
    EXPECT_DOUBLE_EQ(v[1].x, 0.0);  // not a number: 0
    EXPECT_DOUBLE_EQ(v[1].y, 48.5);
    EXPECT_DOUBLE_EQ(v[2].y, 0.0);
    QByteArray many;
    // The <= writes one line more than the cap. The result is then empty, not cut down to the cap.
    for (int i = 0; i <= VelmarFacade2::kMaxBorderVertices; ++i) many += "1,2\n";
    EXPECT_TRUE(VelmarFacade2::readBorder(many).empty());
    // Each "1,2\n" has 4 bytes, so this keeps exactly as many lines as the cap allows.
    EXPECT_EQ(VelmarFacade2::readBorder(many.left(4 * VelmarFacade2::kMaxBorderVertices)).size(),
              std::size_t(VelmarFacade2::kMaxBorderVertices));
    EXPECT_TRUE(VelmarFacade2::readBorder(QByteArray(VelmarFacade2::kMaxBorderBytes + 1, '\n')).empty());
    // Fewer than two vertices: never inside.
    EXPECT_FALSE(VelmarFacade2::insideBorder({P2D(0, 0)}, 0, 0));
}

// "de" is the answer when no key can be read: no LanguageKey, another root element, malformed XML,
// a document type with an entity, or no text. Of two keys the last one counts, and an empty
// element gives an empty key, not "de".
TEST(VelmarFiles, LanguageKeyOfTheSettingsFile) {
    struct Case {
        QByteArray xml;
        const char* key;
    } cases[] = {
        {"<VelmarConfig><LanguageKey>en</LanguageKey></VelmarConfig>", "en"},
        {"<VelmarConfig><LanguageKey>en</LanguageKey><LanguageKey>fr</LanguageKey></VelmarConfig>", "fr"},
        {"<VelmarConfig><Other>en</Other></VelmarConfig>", "de"},
        {"<VelmarConfig><LanguageKey></LanguageKey></VelmarConfig>", ""},
        {"<Other><LanguageKey>en</LanguageKey></Other>", "de"},
        {"<VelmarConfig><LanguageKey>en</LanguageKey>", "de"},  // broken
        {"<!DOCTYPE x [<!ENTITY a \"b\">]><VelmarConfig><LanguageKey>&a;</LanguageKey></VelmarConfig>", "de"},
        {"", "de"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VelmarFacade2::readLanguageKey(c.xml), QString::fromLatin1(c.key)) << c.xml.constData();
    QByteArray big = "<VelmarConfig><LanguageKey>en</LanguageKey>";
    // The padding alone reaches the cap and the tags go past it. The XML is well formed, so "de"
    // can only come from the size.
    big += QByteArray(VelmarFacade2::kMaxSettingsBytes, ' ') + "</VelmarConfig>";
    EXPECT_EQ(VelmarFacade2::readLanguageKey(big), QStringLiteral("de"));
    // This call takes a path instead of the XML itself; a file that does not exist also gives
    // "de".
    EXPECT_EQ(VelmarFacade2::readLanguageKey(QStringLiteral("/nonexistent/velmar_2.xml")),
              QStringLiteral("de"));
}

}  // namespace
