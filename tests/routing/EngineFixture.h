#pragma once
// The routing controller over a hand-drawn road graph in a product folder of
// its own (feature database, its configuration and, when asked, a place
// database with addresses as the second schema), a receiver of its progress
// events and a routed line.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QObject>
#include <QUndoStack>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <thread>

#include "LCGeoObj/Path.h"
#include "UtilsLib/QtUndoStack.h"
#include "coords/CoordManager.h"
#include "features/FeatureManager.h"
#include "routing/RoutingEngine.h"
#include "tests/routing/GraphFixture.h"

namespace enginetest {

using test::GraphDb;
using test::TestEdge;
using test::TestNode;

// Collects the kinds of the progress events and runs a handler on each.
class Receiver : public QObject {
public:
    std::vector<int> kinds;  // without the progress kind 0
    std::function<void(int)> onKind;
    bool event(QEvent* e) override {
        if (e->type() != static_cast<QEvent::Type>(RoutingEngineEvent::kType)) return QObject::event(e);
        const int kind = static_cast<RoutingEngineEvent*>(e)->kind;
        if (kind != 0) kinds.push_back(kind);
        if (onKind) onKind(kind);
        return true;
    }
    int count(int kind) const { return int(std::count(kinds.begin(), kinds.end(), kind)); }
    // Delivers the events still queued for this receiver (a router that
    // answered before the first wait of its computation leaves them queued).
    void deliver() { QCoreApplication::sendPostedEvents(this); }
    // Forgets every event of the computations so far, queued ones included.
    void forget() {
        deliver();
        kinds.clear();
    }
};

// A chain of streets along y = 100 and an island far north-east:
//
//   1 --(700)-- 2 ---- 3 ---- 4          6 ---- 7
//  100        1100   2100   3100      3500    3900 (y 3500)
//
// Edge 1-2 has a shape point at x 700. The points A, B, C lie 20 m north of
// the chain, so their feet are (300,100), (1600,100), (2600,100): A to B
// runs (300) (700) (1100) (1100) (1600), 5 points and 1300 m; B to C runs
// (1600) (2100) (2100) (2600), 4 points and 1000 m. D1 and D2 lie on the
// island's one edge (no route from the chain; between them 2 points).
const P2D A(300, 120), B(1600, 120), C(2600, 120), F(2900, 120), D1(3600, 3520), D2(3800, 3520);
const std::vector<P2D> kAB = {P2D(300, 100), P2D(700, 100), P2D(1100, 100), P2D(1100, 100), P2D(1600, 100)};
const std::vector<P2D> kBC = {P2D(1600, 100), P2D(2100, 100), P2D(2100, 100), P2D(2600, 100)};
// The 2D model's origin: the line holds grid positions minus it.
const P2D kOrigin(40, 30);

// The graph as the feature database of a product folder of its own (with
// its configuration), opened by the feature manager.
inline void openGraphProduct(const test::TempDir& dir, const GraphDb& db, FeatureManager& features) {
    const QString folder = QString::fromStdString(dir.path());
    QDir(folder).mkpath(QStringLiteral("Features"));
    QDir(folder).mkpath(QStringLiteral("features"));
    ASSERT_TRUE(QFile::copy(QString::fromStdString(db.path()), folder + "/Features/FeatureData.dbc"));
    test::writeFile(dir.file("features/features.cfg"), "BBOX\n0 0 4096 4096\nDEFLEVEL\n2\n");
    features.setDataFolder(folder);
    ASSERT_TRUE(features.readConfig());
    ASSERT_TRUE(features.openDatabase());
}

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        CoordManager* cm = CoordManager::instance();
        cm->reset();
        cm->system2D = csMERCATORMETRIC;
        cm->origin2D = kOrigin;

        GraphDb db;
        db.add(
            {{1, 100, 100}, {2, 1100, 100}, {3, 2100, 100}, {4, 3100, 100}, {6, 3500, 3500}, {7, 3900, 3500}},
            {{1, 1, 2, {P2D(700, 100)}}, {2, 2, 3}, {3, 3, 4}, {6, 6, 7}});
        openGraphProduct(dir_, db, features_);
        if (HasFatalFailure()) return;
        engine_.initLocalRouting();
        engine_.setReceiver(&receiver_);
        engine_.loadFromPath(&path_);
        QtUndoStack::instance()->clear();
    }
    void TearDown() override { QtUndoStack::instance()->clear(); }

    void setPoints(const std::vector<P2D>& positions) {
        engine_.points.clear();
        for (const P2D& p : positions) {
            RoutePoint r;
            r.set2DPosition(p);
            engine_.points.push_back(r);
        }
        engine_.updateFlagPois();
    }
    // The routed line in grid metres.
    std::vector<P2D> line() {
        std::vector<P2D> out;
        for (int i = 0; i < path_.pointCount(); ++i)
            out.push_back(CoordManager::instance()->addOrigin(path_.point(i)->get2DPosition()));
        return out;
    }
    std::vector<int> pathIndices() {
        std::vector<int> out;
        for (int i = 0; i < path_.routingPointCount(); ++i) out.push_back(path_.routingPoint(i).pathIndex);
        return out;
    }
    static void expectPoints(const std::vector<P2D>& got, const std::vector<P2D>& want) {
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].x, want[i].x, 1e-6) << "point " << i;
            EXPECT_NEAR(got[i].y, want[i].y, 1e-6) << "point " << i;
        }
    }
    static std::vector<P2D> join(std::initializer_list<std::vector<P2D>> parts) {
        std::vector<P2D> out;
        for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
        return out;
    }
    // A place database with these addresses as the second schema; the
    // feature manager opens the product again.
    struct Address {
        P2D at;  // grid metres
        int postcode;
        std::string place, district, street;
        int number;
        std::string suffix;
    };
    void addAddresses(const std::vector<Address>& rows) {
        SQLiteConnection db;
        const std::string file = dir_.file("Features/FeatureData2.dbc");
        db.setPath(file.c_str());
        ASSERT_TRUE(db.open());
        db.execute(
            "CREATE TABLE LCAdressen (ID INTEGER PRIMARY KEY, Lat INTEGER, Lon INTEGER, StrassenID INTEGER, "
            "OrtsID INTEGER, HNrID INTEGER, TreeID INTEGER)");
        db.execute("CREATE TABLE Strassen (ID INTEGER PRIMARY KEY, Name TEXT)");
        db.execute(
            "CREATE TABLE Ortsnamen (ID INTEGER PRIMARY KEY, PLZ INTEGER, Ortsname TEXT, Ortsteil TEXT, "
            "Zusatz TEXT)");
        db.execute(
            "CREATE TABLE Hausnummern (ID INTEGER PRIMARY KEY, Hausnummer INTEGER, Hausnummerzusatz TEXT)");
        int id = 1;
        for (const Address& a : rows) {
            const P2D geo = CoordManager::instance()->convert2DToGeo(a.at.x, a.at.y, false);
            std::unique_ptr<SQLPreparedCommand> c(
                db.prepare("INSERT INTO LCAdressen VALUES (?,?,?,?,?,?,?)"));
            c->bindInt(0, id);
            c->bindInt(1, int(std::lround(geo.y * 1e6)));
            c->bindInt(2, int(std::lround(geo.x * 1e6)));
            for (int k = 3; k < 6; ++k) c->bindInt(k, id);
            c->bindInt64(6, GraphDb::cell(a.at));
            c->execute();
            c.reset(db.prepare("INSERT INTO Strassen VALUES (?,?)"));
            c->bindInt(0, id);
            c->bindText(1, a.street.c_str());
            c->execute();
            c.reset(db.prepare("INSERT INTO Ortsnamen VALUES (?,?,?,?,'')"));
            c->bindInt(0, id);
            c->bindInt(1, a.postcode);
            c->bindText(2, a.place.c_str());
            c->bindText(3, a.district.c_str());
            c->execute();
            c.reset(db.prepare("INSERT INTO Hausnummern VALUES (?,?,?)"));
            c->bindInt(0, id);
            c->bindInt(1, a.number);
            c->bindText(2, a.suffix.c_str());
            c->execute();
            ++id;
        }
        db.close();
        engine_.setDatabaseSchema();  // the router lets go of the old connection
        ASSERT_TRUE(features_.openDatabase());
        ASSERT_TRUE(features_.hasSecondSchema());
        engine_.initLocalRouting();
    }
    int undoCount() const { return QtUndoStack::instance()->stack()->count(); }
    void invalidate(int segment) {
        engine_.points[std::size_t(segment)].outgoingValid = false;
        engine_.points[std::size_t(segment + 1)].incomingValid = false;
    }

    // Runs a computation while another thread holds the database, so that
    // the router is still searching when the handler of the first segment
    // computed runs; the handler lets the database go, then acts.
    void computeHeld(const std::function<void()>& whileSearching) {
        std::atomic<bool> held{false}, release{false};
        std::thread holder([&] {
            std::lock_guard<std::recursive_mutex> lock(features_.connection()->mutex());
            held = true;
            while (!release) std::this_thread::yield();
        });
        while (!held) std::this_thread::yield();
        bool first = true;
        receiver_.onKind = [&](int kind) {
            if (kind != 3 || !first) return;
            first = false;
            // The search goes on once the database is free; a cancel waits for it.
            release = true;
            whileSearching();
        };
        engine_.computeRoute();
        release = true;
        holder.join();
        receiver_.onKind = nullptr;
    }

    test::TempDir dir_;
    FeatureManager features_{false};
    RoutingEngine engine_{&features_};
    Receiver receiver_;
    Path path_;
};

}  // namespace enginetest
