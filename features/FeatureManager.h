#pragma once
// FeatureManager: the process-wide service behind the vector layer. It reads
// "features/features.cfg", opens the product's feature database
// "Features/FeatureData.dbc" read-only (with "Features/FeatureData2.dbc"
// attached as "secondDB" when present), prepares the cell statements, maps
// points and boxes to cell keys (TreeID), keeps the state the feature drawing
// shares (view values, visibility, redraw requests, hit lists) and the cell
// cache that a loader thread fills newest request first.
//
// Paths are resolved against the product's data folder (the installation
// folder of the current product unless set), without regard to letter case.
//
// The search engines and the router live in later libraries; they install
// service hooks, run in ascending order: "opened" after a database opened,
// "beforeClose" before a product switch closes it, "reloaded" after the
// switch. Without hooks nothing is started.
//
// Signals: cellLoaded is emitted on the loader thread; receivers living in
// the GUI thread get it queued (automatic connection), so they run there.
//
// Threads: settings, visibility, hit lists and the cache indexes belong to
// the GUI thread; the loader thread reads the statements and settings and
// takes the manager lock around the indexes. Database calls serialise on the
// connection's own recursive lock.

#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "features/POICategory.h"
#include "features/TreeID.h"
#include "geometry/core/BBox2D.h"
#include "geometry/core/Points.h"

class Camera;
class Feature;
class FeatureDesignManager;
class FeatureSet;
class SQLPreparedCommand;
class SQLiteConnection;
class TourMarker;

// One POI symbol drawn in the last 2D pass, grid coordinates truncated.
struct POIHit {
    int x = 0;
    int y = 0;
    int halfSize = 0;
    int featureId = 0;
};

// One route label drawn on the 2D map, grid coordinates.
struct RouteHit {
    P2D a;
    P2D b;
    int routeType = 0;
    int wayId = 0;
    std::string reference;  // Latin-1
};

// What routeRelationInfo gives (Latin-1 texts as stored).
struct RouteRelationText {
    std::string name, description, operatorName, from, to, symbol, wikiSymbol;
};

class FeatureManager : public QObject {
    Q_OBJECT

public:
    // The prepared statements of the feature database.
    enum Statement {
        SelectCellPOIs,
        SelectCellPOIsSecond,
        SelectCellCities,
        SelectCellShapes,
        SelectCellShapesSecond,
        SelectCellStreetNames,
        SelectCellMajorStreetNames,
        SelectRouteRelationOfWay,
        // Written only by the builder (createDatabase).
        InsertShape,
        InsertStreetNamePositions,
        InsertPOI,
        InsertCity,
        DeleteCellShapes,
        StatementCount
    };

    // The levels of the cell builder per kind of feature, two per kind as
    // its configuration file gives them.
    struct BuilderLevels {
        std::array<int, 2> pois{0, 0};
        std::array<int, 2> names{0, 0};
        std::array<std::array<int, 2>, 20> highways{};  // street type 0-19
        std::array<std::array<int, 2>, 5> cities{};     // administrative index 0-4
    };

    struct ServiceHooks {
        std::function<void()> opened;
        std::function<void()> beforeClose;
        std::function<void()> reloaded;
    };

    // The one manager of the program, created with its loader thread on the
    // first call.
    static FeatureManager* instance();

    // A manager of its own (tests, the database builder); startLoader false
    // leaves it without loader thread until startLoader().
    explicit FeatureManager(bool startLoader);
    ~FeatureManager();
    FeatureManager(const FeatureManager&) = delete;
    FeatureManager& operator=(const FeatureManager&) = delete;

    // --- Folder, configuration and database ---------------------------------
    // Empty: the current product's installation folder.
    void setDataFolder(const QString& folder) {
        dataFolder_ = folder;
        configRead_ = false;
    }
    QString dataFolder() const;
    // A product-relative path ("\" or "/", any letter case) on disk.
    QString dataPath(const QString& relative) const;

    // Reads the settings file (relative to the data folder unless absolute);
    // false when it cannot be opened.
    bool readConfig(const QString& path = QStringLiteral("features/features.cfg"));
    // Opens the feature database read-only and prepares the statements;
    // runs the "opened" hooks on success. False, with a line in
    // damagedDatabases, also when the file is there but cannot be read.
    bool openDatabase();
    // What the feature data serve; a problem names the uses it takes away.
    enum DataUse { MapData = 1, SearchData = 2, RoutingData = 4 };
    // The feature, search and routing files of the product that the last
    // openDatabase found missing (the feature file once the settings file
    // was read, the search file for the current search panel), not readable
    // whole (cut short, damaged, or no database of this kind) or without a
    // table the windows read: one German line per finding, naming the file
    // and what is missing, in the order found, each once.
    const QStringList& damagedDatabases() const { return damaged_; }
    // Why the windows of `uses` (DataUse bits) find less or nothing: the
    // lines of damagedDatabases that concern them, joined by line breaks;
    // empty when their data are whole.
    QString dataProblems(int uses) const;
    // A later library's finding about the data it reads (the router's road
    // graph): one more line for damagedDatabases, until the next
    // openDatabase; a line already there is not added again.
    void reportDataProblem(int uses, const QString& line);
    // The line for tables of `path` that the windows of `use` (one DataUse)
    // read and the file lacks; nothing for an empty list.
    void reportMissingTables(const QString& path, int use, const QStringList& tables);
    // The product switch: loader stopped, services told, database closed,
    // everything reset and opened again for the current product.
    void reload();

    // Builder: reads the builder's configuration (the features.cfg format
    // with the keys BBOX, POIS, NAMES, HIGHWAYS, CITY, STREETS, LEVEL,
    // MAXCACHED, DATABASEWITHZCOORDS, DEFLEVEL) and switches the write-back of
    // changed cells on: a changed cell is stored before the cache drops it.
    // False when the file cannot be opened or an index is out of range (the
    // lines before it stay read).
    bool readBuilderConfig(const QString& path);
    const BuilderLevels& builderLevels() const { return builderLevels_; }
    bool writesBackCells() const { return writeBack_; }

    // Builder: creates (replaces) a writable feature database with its
    // tables and the write statements. False on failure.
    bool createDatabase(const QString& file);
    // Closes the database and releases every statement. A running loader
    // thread waits meanwhile (opening and creating hold it the same way).
    void closeDatabase();

    // Installed by later libraries; the same order replaces the hooks.
    void setServiceHooks(int order, ServiceHooks hooks);
    void removeServiceHooks(int order);

    SQLiteConnection* connection() const { return connection_.get(); }
    // The route marker, created with the manager and drawn at the end of
    // the 2D pass; its running loads are stopped before the database closes.
    TourMarker* tourMarker() const { return tourMarker_.get(); }
    bool hasSecondSchema() const { return !secondSchema_.empty(); }
    std::string secondSchemaName() const { return secondSchema_; }
    SQLPreparedCommand* statement(Statement s) const { return statements_[s].get(); }

    // --- Settings -------------------------------------------------------------
    BBox2D bbox() const { return bbox_; }
    void setBBox(const BBox2D& box) { bbox_ = box; }
    int defaultLevel() const { return defaultLevel_; }
    int streetNameLevel() const { return streetNameLevel_; }
    int cityMaxLevel() const { return cityMaxLevel_; }
    // The CITYLEVELS entry of a level; 0 outside the list.
    int cityLevel(int level) const;
    const std::vector<int>& cityLevels() const { return cityLevels_; }
    int poiMinLevel() const { return poiMinLevel_; }
    bool hasZCoordinates() const { return hasZ_; }
    void setHasZCoordinates(bool on) { hasZ_ = on; }
    P3D poi3D() const { return poi3D_; }
    P3D city3D() const { return city3D_; }
    const std::map<int, double>& viewDistances3D() const { return viewDistances3D_; }
    int postcodeLength() const { return postcodeLength_; }
    bool hasCollationSupport() const { return collation_; }
    float zScaleFactor() const { return zScaleFactor_; }
    float streetFactor() const { return streetFactor_; }
    double heightScale() const { return heightScale_; }
    void setHeightScale(double s) { heightScale_ = s; }
    int configuredCellLimit() const { return configuredLimit_; }
    int effectiveCellLimit() const { return effectiveLimit_; }
    // Whether the POI category list reads the names (cleared for products
    // with nameless categories, before readConfig).
    void setCategoryNamesRead(bool on) { categoryNames_ = on; }
    bool categoryNamesRead() const { return categoryNames_; }
    // LANGUAGE of the settings (Windows language id), for the services.
    void setLanguage(int id) { language_ = id; }
    int language() const { return language_; }

    // --- Cell keys -------------------------------------------------------------
    TreeID treeIdAt(double x, double y, int level) const { return computeTreeId(bbox_, x, y, level); }
    BBox2D cellBox(TreeID id) const { return computeCellBox(bbox_, id); }
    std::vector<TreeID> treeIdsInBox(const BBox2D& box, int level) const {
        return computeTreeIdsInBox(bbox_, box, level);
    }
    static TreeID computeTreeId(const BBox2D& root, double x, double y, int level);
    static BBox2D computeCellBox(const BBox2D& root, TreeID id);
    // The cells of a level covering the part of the box inside the root box,
    // row by row from the south, each row west to east, without repetitions.
    static std::vector<TreeID> computeTreeIdsInBox(const BBox2D& root, const BBox2D& box, int level);

    // --- Designs and categories -------------------------------------------------
    FeatureDesignManager& designs();
    // Read on first use, dropped by reload.
    const POICategoryList& poiCategories();

    // --- Layer state, visibility and picking ----------------------------------
    static double viewScale();
    static void setViewScale(double scale);
    static double zoomLevel();
    static void setZoomLevel(double zoom);
    bool isOffscreenRendering() const { return offscreen_; }
    void setOffscreenRendering(bool on) { offscreen_ = on; }
    const Camera* camera3D() const { return camera3D_; }
    void setCamera3D(const Camera* camera) { camera3D_ = camera; }

    bool needsRedraw() const { return redraw2D_; }
    bool needsRedraw3D() const { return redraw3D_; }
    void setNeedsRedraw(bool on) { redraw2D_ = on; }
    void setNeedsRedraw3D(bool on) { redraw3D_ = on; }

    void setPOITypeVisible(int subType, bool visible);
    void setStreetTypeVisible(int type, bool visible);
    void setStreetNamesVisible(bool visible) { streetNamesVisible_ = visible; }
    void setCityNamesVisible(bool visible) { cityNamesVisible_ = visible; }
    bool streetNamesVisible() const { return streetNamesVisible_; }
    bool cityNamesVisible() const { return cityNamesVisible_; }
    bool isPOITypeVisible(int subType) const { return visiblePOITypes_.count(subType) != 0; }
    bool isStreetTypeVisible(int type) const;
    bool isFeatureVisible(const Feature* feature) const;

    void clearPOIHits() { poiHits_.clear(); }
    void addPOIHit(double x, double y, double halfSize, int featureId);
    // (x, y) in local 2D coordinates; the FeatureID of the symbol drawn last
    // at that point, 0 when none.
    int poiAt(double x, double y) const;
    void clearRouteHits() { routeHits_.clear(); }
    void addRouteHit(const RouteHit& hit) { routeHits_.push_back(hit); }
    bool routeRelationAt(double x, double y, int& routeType, int& wayId, std::string& reference) const;
    bool routeRelationInfo(int wayId, const std::string& reference, RouteRelationText& out) const;

    // --- Drawing passes (FeatureDrawable.cpp) ----------------------------------
    // The 2D frame: the cells of the view box (or of the last draw list while
    // the loader is paused) in code order, then street names and places,
    // then the marked route. `beforeLabels` runs after the cells, before
    // the names are placed (what must lie on the streets but under their
    // names).
    void draw(const std::function<void()>& beforeLabels = {});
    // The 3D frame: the cells around the camera.
    void draw3D(const Camera* camera);

    // --- Cell cache and loader -----------------------------------------------
    // The cell's set, created (and loaded while paused) when absent; null
    // after an inconsistency of the indexes. GUI thread.
    FeatureSet* getCell(TreeID id);
    // Loads the set at once while the loader is paused, or while cells are
    // read at once; whether it loaded.
    bool syncLoadCell(TreeID id, FeatureSet* set);
    // While set, a 2D frame reads the cells it draws that have not arrived
    // yet itself instead of leaving them to the loader (a frame that must
    // show its place whole). GUI thread.
    void setReadCellsAtOnce(bool on) { readCellsAtOnce_ = on; }
    void setLoaderPaused(bool paused);
    bool isLoaderPaused() const { return paused_.load(); }
    // Emits drawListRequested first. The box (map coordinates) becomes the
    // view box, and the next frame places the names over it anew.
    void updateDrawList(const BBox2D& box, int dpi);
    void setViewBox(const BBox2D& box);
    BBox2D viewBox() const { return viewBox_; }
    void requestCells();
    void collectCells3D(const Camera* camera);
    // The same from the camera's ground point in map coordinates.
    void collectCells3DAt(const P2D& ground);
    void checkViewComplete();
    bool viewChanged() const { return viewChanged_.load(); }
    bool viewComplete() const { return viewComplete_.load(); }
    void dropPendingCells();
    void evictAllCells();

    const std::set<TreeID>& wantedCells() const { return wanted2D_; }
    void setWantedCells(const std::set<TreeID>& cells) { wanted2D_ = cells; }
    const std::set<TreeID>& drawList() const { return drawList_; }
    void setDrawList(const std::set<TreeID>& cells) { drawList_ = cells; }
    const std::set<TreeID>& wantedCells3D() const { return wanted3D_; }
    int cachedCellCount() const;
    // Cache contents, newest first (tests and diagnostics).
    std::vector<TreeID> cachedCellsNewestFirst() const;
    bool isCached(TreeID id) const;

    void startLoader();
    // Clears the keep-running flag and waits until the thread left its loop.
    void stopLoader();
    bool isLoaderRunning() const { return insideLoop_.load(); }

signals:
    // A cell's content was handed over by the loader thread (emitted there).
    void cellLoaded(TreeID id);
    // updateDrawList was asked for this box and resolution (printing, the
    // map export); emitted before the list is computed.
    void drawListRequested(const BBox2D& box, int dpi);

private:
    struct CellEntry {
        int age = 0;
        FeatureSet* set = nullptr;
    };

    class LoaderStop;

    void resetSettings(bool keepCarried);
    void prepareStatements();
    void releaseStatements();
    // Whether the open connection reads the schema ("main", "secondDB")
    // whole and finds tables of the feature data in it; else a line naming
    // the file goes to damagedDatabases. False when nothing can be read.
    bool checkReadable(SQLiteConnection* connection, const std::string& schema, const QString& path, int uses);
    // The tables the windows read that the schema of the open file lacks,
    // told by a line per use.
    struct NeededTable {
        const char* name;
        int use;
    };
    static const std::vector<NeededTable> kSearchTables;
    void checkTables(SQLiteConnection* connection, const std::string& schema, const QString& path,
                     const std::vector<NeededTable>& tables);
    // The search file checked on a connection of its own, when the feature
    // file gave none to attach it to.
    void checkSearchFileAlone(const QString& path);
    bool needsSearchFile() const;
    void runHooks(int which);
    void loaderLoop();
    // Wakes the loader from its sleep without work.
    void wakeLoader();

    QString dataFolder_;
    std::unique_ptr<SQLiteConnection> connection_;
    std::unique_ptr<TourMarker> tourMarker_;
    std::string secondSchema_;
    QStringList damaged_;
    std::vector<std::pair<int, QString>> problems_;  // uses, line
    bool configRead_ = false;
    std::unique_ptr<SQLPreparedCommand> statements_[StatementCount];
    std::map<int, ServiceHooks> hooks_;
    std::unique_ptr<FeatureDesignManager> ownDesigns_;
    std::unique_ptr<POICategoryList> categories_;
    bool categoryNames_ = true;
    int language_ = 1031;

    // Settings.
    BBox2D bbox_;
    int configuredLimit_ = 500;
    int effectiveLimit_ = 500;
    int defaultLevel_ = 12;
    int streetNameLevel_ = 10;
    int cityMaxLevel_ = 7;
    std::vector<int> cityLevels_;
    int poiMinLevel_ = 8;
    bool hasZ_ = false;
    P3D poi3D_{-1, -1, -1};
    P3D city3D_{-1, -1, -1};
    std::map<int, double> viewDistances3D_;
    int postcodeLength_ = 5;
    bool collation_ = false;
    float zScaleFactor_ = 1.0f;
    float streetFactor_ = 1.0f;
    int streets_ = 0;
    int level_ = 0;
    BuilderLevels builderLevels_;
    bool writeBack_ = false;
    double heightScale_ = 1.0;

    // Layer state.
    bool offscreen_ = false;
    const Camera* camera3D_ = nullptr;
    bool redraw2D_ = false;
    bool redraw3D_ = false;
    std::set<int> visiblePOITypes_;
    std::set<int> visibleStreetTypes_;
    std::map<int, bool> streetTypeMap_;
    bool streetNamesVisible_ = false;
    bool cityNamesVisible_ = false;
    std::vector<POIHit> poiHits_;
    std::vector<RouteHit> routeHits_;

    // Cache and loader.
    std::map<TreeID, CellEntry> cells_;
    std::map<int, TreeID> ages_;
    int ageCounter_ = 0;
    mutable std::mutex managerLock_;
    std::atomic<bool> keepRunning_{false};
    std::atomic<bool> insideLoop_{false};
    std::atomic<bool> paused_{false};
    bool readCellsAtOnce_ = false;
    std::thread loader_;
    std::mutex sleepLock_;
    std::condition_variable wake_;
    bool workAsked_ = false;  // under sleepLock_: a cell to load or the pause ended
    std::set<TreeID> wanted2D_, drawList_, wanted3D_, drawList3D_;
    std::atomic<bool> viewChanged_{false};
    std::atomic<bool> viewComplete_{false};
    BBox2D viewBox_;
};

// The display name of a POI subcategory, translated in context "POI List";
// empty when the subtype is not found.
QString poiCategoryName(int subType);
