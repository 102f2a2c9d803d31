/*
 * Manages the map's feature data: it reads the settings, opens and checks the SQLite files,
 * prepares their statements and keeps a bounded cache of quadtree cells. getCell() adds a wanted
 * cell and wakes the loader thread, which reads the newest unloaded cell into a set of its own and
 * hands the lists over under managerLock_. The loader reads through the connection and its
 * statements, so the methods that replace these stop it first. cells_ and ages_ describe the same
 * cells and change together under the lock.
 */
#include "features/FeatureManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>

#include "app/Paths.h"
#include "app/Product.h"
#include "coords/CoordManager.h"
#include "features/Feature.h"
#include "features/TourMarker.h"
#include "features/FeatureDesignManager.h"
#include "features/FeatureLog.h"
#include "features/FeatureSet.h"
#include "geometry/core/NumberText.h"
#include "render/Camera.h"
#include "UtilsLib/SQLiteConnection.h"

namespace {

constexpr int kDefaultCellLimit = 500;
// Bounds the limit that updateDrawList() raises for a large picture, and so the number of cells
// held for it.
constexpr int kMaxEffectiveLimit = 1000;
constexpr auto kLoaderSleep = std::chrono::milliseconds(40);

// Indexed by level through cityLevel(): level 4 gives 3, level 7 gives 5, and from level 8 on the
// answer is 0.
const std::vector<int> kDefaultCityLevels = {1, 2, 2, 3, 3, 3, 4, 5};

// One value for the whole process: the accessors are static, so a second manager shares the scale
// and the zoom.
double& viewScaleValue() {
    static double v = 1.0;
    return v;
}
double& zoomLevelValue() {
    static double v = 100.0;
    return v;
}

// Lines as a C reader with a 200-byte buffer takes them: at most 199
// characters, the line end included when it fits. "\r\n" counts as "\n",
// as on the platform the files were written for.
class LineReader {
public:
    explicit LineReader(QByteArray bytes) : data_(std::move(bytes)) { data_.replace("\r\n", "\n"); }
    bool next(std::string& line) {
        if (pos_ >= data_.size()) return false;
        qsizetype end = data_.indexOf('\n', pos_);
        qsizetype n = (end < 0 ? data_.size() : end + 1) - pos_;
        // A line of 250 characters comes back as pieces of 199 and 51. The second piece counts as
        // a line of its own, so an overlong value shifts the pairs of key and value behind it.
        n = std::min<qsizetype>(n, 199);
        line.assign(data_.constData() + pos_, size_t(n));
        pos_ += n;
        return true;
    }

private:
    QByteArray data_;
    qsizetype pos_ = 0;
};

// The line end is part of the match: a key followed by a space, or one that ends the file without
// a line end, is not recognised.
bool isKey(const std::string& line, const char* key) { return line == std::string(key) + "\n"; }

// Unlike isKey() this accepts a missing line end, so the END of a list may be the last thing in
// the file.
bool sameLine(const std::string& line, const char* text) {
    return line == text || line == std::string(text) + "\n";
}

// Converts nothing; it turns a null column text into an empty string, which std::string cannot be
// built from directly.
std::string latin1(const char* text) { return text ? std::string(text) : std::string(); }

// The SQL of a subtree range: the cell and its descendants, not an ancestor
// whose key equals the range's low end.
constexpr const char* kRange = "TreeID > ? AND TreeID <= ?";

}  // namespace

// --------------------------------------------------------------- life cycle

FeatureManager* FeatureManager::instance() {
    // The object is not deleted here, so its destructor does not run at the end of the process.
    static FeatureManager* manager = new FeatureManager(true);
    return manager;
}

FeatureManager::FeatureManager(bool startLoaderNow) {
    // Both travel queued from the loader thread to the GUI thread.
    qRegisterMetaType<TreeID>("TreeID");
    qRegisterMetaType<BBox2D>("BBox2D");
    resetSettings(false);
    tourMarker_ = std::make_unique<TourMarker>(this);
    // First of the "before close" hooks: no route load may use the
    // connection that is about to close.
    setServiceHooks(std::numeric_limits<int>::min(), {{}, [this] { tourMarker_->cancelWorkers(); }, {}});
    // Comes last, so that the new thread finds the settings and the tour marker in place.
    if (startLoaderNow) startLoader();
}

// The order matters: the loader reads cells and connection, so it ends first; the marker's workers
// may use the connection; and evictAllCells() may call storeAll(), which has to happen while the
// database is still open.
FeatureManager::~FeatureManager() {
    stopLoader();
    tourMarker_.reset();
    evictAllCells();
    closeDatabase();
}

QString FeatureManager::dataFolder() const {
    if (!dataFolder_.isEmpty()) return dataFolder_;
    if (const Product* product = Product::current())
        if (!product->getInstallDir().isEmpty()) return product->getInstallDir();
    // The application's folder can be asked for only once a QCoreApplication exists; before that
    // the current folder serves.
    if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath();
    return QDir::currentPath();
}

QString FeatureManager::dataPath(const QString& relative) const {
    if (QDir::isAbsolutePath(toSlashes(relative))) return resolvePath(relative);
    return resolvePath(relative, dataFolder());
}

// With keepCarried the height flag, the two factors and the 3D view distances stay. readConfig()
// then empties the distances itself, so what really survives a settings file that does not name
// them is the flag and the factors.
void FeatureManager::resetSettings(bool keepCarried) {
    bbox_ = BBox2D();
    configuredLimit_ = effectiveLimit_ = kDefaultCellLimit;
    defaultLevel_ = 12;
    streetNameLevel_ = 10;
    cityMaxLevel_ = 7;
    cityLevels_ = kDefaultCityLevels;
    poiMinLevel_ = 8;
    poi3D_ = P3D(-1, -1, -1);
    city3D_ = P3D(-1, -1, -1);
    postcodeLength_ = 5;
    collation_ = false;
    streets_ = level_ = 0;
    if (!keepCarried) {
        hasZ_ = false;
        zScaleFactor_ = streetFactor_ = 1.0f;
        viewDistances3D_.clear();
    }
}

// ------------------------------------------------------------ configuration

bool FeatureManager::readConfig(const QString& path) {
    viewDistances3D_.clear();
    QFile file(dataPath(path));
    // Remembered beyond this call: openDatabase() and needsSearchFile() report a missing data file
    // only when settings were read.
    configRead_ = file.open(QIODevice::ReadOnly);
    if (!configRead_) return false;
    LineReader lines(file.readAll());
    file.close();

    std::string key, value;
    while (lines.next(key)) {
        // A blank line reads as "\n" and is not empty, so it counts as an unknown key and takes
        // the following line with it. This differs from the design file, where blank lines stand
        // alone.
        if (key.empty()) continue;
        if (!lines.next(value) || value.empty()) break;
        const char* v = value.c_str();
        if (isKey(key, "BBOX")) {
            double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
            kex::num::scanC(v, "%lf %lf %lf %lf", &x1, &y1, &x2, &y2);
            bbox_ = BBox2D(P2D(x1, y1), P2D(x2, y2));
        } else if (isKey(key, "MAXCACHED")) {
            int n = 0;
            // An unreadable number gives a limit of 0, and with that getCell() returns no cells at
            // all.
            if (kex::num::scanC(v, "%d", &n) != 1) n = 0;
            configuredLimit_ = effectiveLimit_ = n;
        } else if (isKey(key, "VIEWDIST3D")) {
            int level = 0;
            double distance = 0;
            kex::num::scanC(v, "%d %lf", &level, &distance);
            viewDistances3D_.emplace(level, distance);  // the first distance stays
        } else if (isKey(key, "POI3D") || isKey(key, "CITY3D")) {
            double a = -1, b = -1, c = -1;
            kex::num::scanC(v, "%lf %lf %lf", &a, &b, &c);
            (isKey(key, "POI3D") ? poi3D_ : city3D_) = P3D(a, b, c);
        } else if (isKey(key, "DATABASEWITHZCOORDS") || isKey(key, "COLLATIONSUPPORT")) {
            int n = 0;
            const bool on = kex::num::scanC(v, "%i", &n) == 1 && n == 1;
            (isKey(key, "COLLATIONSUPPORT") ? collation_ : hasZ_) = on;
        } else if (isKey(key, "DEFLEVEL") || isKey(key, "PLZLEN") || isKey(key, "STREETNAMELEVEL") ||
                   isKey(key, "CITYMAXLEVEL") || isKey(key, "POIMINLEVEL")) {
            struct Slot {
                const char* key;
                int* member;
                int fallback;
            };
            // A key whose value cannot be read sets its fallback and does not keep the earlier
            // value. A further whole-number setting needs its name in the condition above as well
            // as a row here.
            const Slot table[] = {{"DEFLEVEL", &defaultLevel_, 12},
                                  {"PLZLEN", &postcodeLength_, 5},
                                  {"STREETNAMELEVEL", &streetNameLevel_, 10},
                                  {"CITYMAXLEVEL", &cityMaxLevel_, 7},
                                  {"POIMINLEVEL", &poiMinLevel_, 8}};
            for (const Slot& s : table) {
                if (!isKey(key, s.key)) continue;
                int n = 0;
                *s.member = kex::num::scanC(v, "%i", &n) == 1 ? n : s.fallback;
            }
        } else if (isKey(key, "STREETS") || isKey(key, "LEVEL")) {
            int n = 0;
            if (kex::num::scanC(v, "%d", &n) != 1) n = 0;
            (isKey(key, "STREETS") ? streets_ : level_) = n;
        } else if (isKey(key, "CITYLEVELS")) {
            // The value line must be BEGIN; with any other the list stays as it was and reading
            // goes on after that line.
            if (!sameLine(value, "BEGIN")) continue;
            cityLevels_.clear();
            std::string line;
            while (lines.next(line) && !sameLine(line, "END")) {
                int n = 0;
                // An unreadable entry is stored as 0 and not skipped, so that the entries after it
                // keep their index.
                if (kex::num::scanC(line.c_str(), "%i", &n) != 1) n = 0;
                cityLevels_.push_back(n);
            }
        } else if (isKey(key, "ZSCALEFACTOR") || isKey(key, "STREETFACTOR")) {
            float f = 0;
            // Here an unreadable value leaves the factor unchanged, unlike the whole numbers
            // above.
            if (kex::num::scanC(v, "%f", &f) == 1) (isKey(key, "ZSCALEFACTOR") ? zScaleFactor_ : streetFactor_) = f;
        }
        // Any other key line takes its value line with it.
    }
    return true;
}

bool FeatureManager::readBuilderConfig(const QString& path) {
    QFile file(dataPath(path));
    if (!file.open(QIODevice::ReadOnly)) return false;
    LineReader lines(file.readAll());
    file.close();
    // From now on storeAll() is called on cells that leave the cache through getCell() or
    // evictAllCells(). The flag is set as soon as the file has been read, so it stays on even if a
    // bad index ends the reading below.
    writeBack_ = true;

    std::string key, value;
    while (lines.next(key)) {
        if (key.empty()) continue;
        if (!lines.next(value) || value.empty()) break;
        const char* v = value.c_str();
        if (isKey(key, "BBOX")) {
            double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
            kex::num::scanC(v, "%lf %lf %lf %lf", &x1, &y1, &x2, &y2);
            bbox_ = BBox2D(P2D(x1, y1), P2D(x2, y2));
        } else if (isKey(key, "POIS") || isKey(key, "NAMES")) {
            std::array<int, 2>& levels = isKey(key, "POIS") ? builderLevels_.pois : builderLevels_.names;
            int a = 0, b = 0;
            kex::num::scanC(v, "%d %d", &a, &b);
            levels = {a, b};
        } else if (isKey(key, "HIGHWAYS") || isKey(key, "CITY")) {
            const bool highway = isKey(key, "HIGHWAYS");
            const int last = highway ? 19 : 4;
            int index = 0, a = 0, b = 0;
            kex::num::scanC(v, "%d %d %d", &index, &a, &b);
            // Checked before the index is used on the level arrays. The reading ends here, but
            // values taken from earlier lines stay in force.
            if (index < 0 || index > last) {
                features::log(highway ? "Boeser Fehler: Highway-Index im Config ist Muell!\n"
                                      : "Boeser Fehler: City-Index im Config ist Muell!\n");
                return false;
            }
            std::array<int, 2>& levels =
                highway ? builderLevels_.highways[size_t(index)] : builderLevels_.cities[size_t(index)];
            levels = {a, b};
        } else if (isKey(key, "STREETS") || isKey(key, "LEVEL") || isKey(key, "MAXCACHED") ||
                   isKey(key, "DEFLEVEL")) {
            int n = 0;
            // An unreadable DEFLEVEL becomes 0 here, while readConfig() falls back to 12.
            if (kex::num::scanC(v, "%d", &n) != 1) n = 0;
            if (isKey(key, "STREETS"))
                streets_ = n;
            else if (isKey(key, "LEVEL"))
                level_ = n;
            else if (isKey(key, "DEFLEVEL"))
                defaultLevel_ = n;
            else
                configuredLimit_ = effectiveLimit_ = n;
        } else if (isKey(key, "DATABASEWITHZCOORDS")) {
            int n = 0;
            hasZ_ = kex::num::scanC(v, "%i", &n) == 1 && n == 1;
        }
    }
    return true;
}

int FeatureManager::cityLevel(int level) const {
    if (level < 0 || level >= int(cityLevels_.size())) return 0;
    return cityLevels_[size_t(level)];
}

// ----------------------------------------------------------------- database

// The loader thread stopped for the scope (it reads the connection and the
// statements while it runs), and started again at its end if it ran.
class FeatureManager::LoaderStop {
public:
    // wasRunning_ is taken before the body stops the thread. That makes nesting work:
    // openDatabase() holds one stop, closeDatabase() inside it finds no running thread and so does
    // not start it again too early.
    explicit LoaderStop(FeatureManager& m) : m_(m), wasRunning_(m.loader_.joinable()) { m_.stopLoader(); }
    ~LoaderStop() {
        if (wasRunning_) m_.startLoader();
    }
    LoaderStop(const LoaderStop&) = delete;
    LoaderStop& operator=(const LoaderStop&) = delete;

private:
    FeatureManager& m_;
    bool wasRunning_;
};

namespace {

QString nativePath(const QString& path) { return QDir::toNativeSeparators(path); }

// Outside data: no schema tricks, no extensions.
void makeDefensive(SQLiteConnection& c) {
    sqlite3_db_config(c.handle(), SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(c.handle(), SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
    // Functions that SQLite does not class as harmless can then not be called from views and
    // triggers stored in the file.
    c.execute("PRAGMA trusted_schema=OFF;");
}

constexpr int kAllUses = FeatureManager::MapData | FeatureManager::SearchData | FeatureManager::RoutingData;

}  // namespace

// The main file decides the result; the search file is attached to the same connection when it can
// be read. Problems are collected on the way, so that after a failure of the main file the search
// file is still examined and one call reports on both.
bool FeatureManager::openDatabase() {
    const LoaderStop stop(*this);
    closeDatabase();
    // Emptied here because reportDataProblem() drops a line it already knows: a fault that is
    // still there at the next opening is then reported again.
    damaged_.clear();
    problems_.clear();
    const QString mainPath = dataPath(QStringLiteral("Features/FeatureData.dbc"));
    const QString secondPath = dataPath(QStringLiteral("Features/FeatureData2.dbc"));
    if (!QFileInfo(mainPath).isFile()) {
        // A product with feature settings has its feature file.
        if (configRead_)
            reportDataProblem(kAllUses, tr("Die Datei „%1“ fehlt: die Karte zeigt keine Straßen, Orte und Namen, "
                                           "Suche und Routenplanung finden nichts.")
                                            .arg(nativePath(mainPath)));
        checkSearchFileAlone(secondPath);
        return false;
    }
    auto conn = std::make_unique<SQLiteConnection>();
    conn->setPath(mainPath.toUtf8().constData());
    conn->setReadOnly(true);
    conn->setMultiFile(true);
    if (!conn->open()) {
        // The null connection makes checkReadable() skip its queries and report the file as
        // unreadable.
        checkReadable(nullptr, std::string(), mainPath, kAllUses);
        checkSearchFileAlone(secondPath);
        return false;
    }
    makeDefensive(*conn);
    connection_ = std::move(conn);
    // A file cut short or of another kind gives no features at all: the
    // database counts as not opened, and the program says so.
    if (!checkReadable(connection_.get(), "main", mainPath, kAllUses)) {
        closeDatabase();
        checkSearchFileAlone(secondPath);
        return false;
    }
    // A missing table is reported but does not stop the opening; the other tables still give their
    // features.
    checkTables(connection_.get(), "main", mainPath,
                {{"FeatureShapes", MapData},
                 {"FeatureCity", MapData},
                 {"FeaturePOI", MapData},
                 {"StreetNames", MapData},
                 {"StreetNamePositions", MapData},
                 {"POICategory", SearchData}});

    QFile second(secondPath);
    // Opened just to learn whether the file can be read. If it cannot, checkSearchFileAlone()
    // tells a missing file from one that will not open.
    if (second.open(QIODevice::ReadOnly)) {
        second.close();
        // The path is bound as a parameter, so a quote character in a folder name needs no
        // escaping.
        std::unique_ptr<SQLPreparedCommand> attach(connection_->prepare("ATTACH DATABASE ? AS secondDB;"));
        const QByteArray utf8 = secondPath.toUtf8();
        if (attach && attach->bindText(0, utf8.constData()) && attach->execute()) {
            // Unreadable, the search database stays detached; the map's
            // features still show.
            if (checkReadable(connection_.get(), "secondDB", secondPath, SearchData)) {
                // Set only after the check, and before prepareStatements(), which builds the
                // statements of the second database from this name.
                secondSchema_ = "secondDB";
                checkTables(connection_.get(), "secondDB", secondPath, kSearchTables);
            } else {
                connection_->execute("DETACH DATABASE secondDB;");
            }
        } else {
            checkReadable(nullptr, std::string(), secondPath, SearchData);
        }
    } else {
        checkSearchFileAlone(secondPath);
    }
    // The page cache of the attached search database as large as the main one's.
    connection_->execute("PRAGMA cache_size = 200000;");
    if (!secondSchema_.empty()) connection_->execute("PRAGMA secondDB.cache_size = 200000;");
    prepareStatements();
    designs();  // made here, before any loader thread asks for it
    // Last, so that the services called find the statements and the designs ready.
    runHooks(0);
    return true;
}

const std::vector<FeatureManager::NeededTable> FeatureManager::kSearchTables = {
    {"Ortsnamen", SearchData}, {"Strassen", SearchData}, {"LCAdressen", SearchData}, {"Hausnummern", SearchData}};

bool FeatureManager::needsSearchFile() const {
    // The current search panel reads places, streets and addresses there.
    const Product* product = Product::current();
    return configRead_ && product && product->getSearchVersion() >= 5;
}

void FeatureManager::checkSearchFileAlone(const QString& path) {
    if (!QFileInfo::exists(path)) {
        if (needsSearchFile())
            reportDataProblem(SearchData,
                              tr("Die Datei „%1“ fehlt: die Suche findet keine Orte, Straßen und Adressen.")
                                  .arg(nativePath(path)));
        return;
    }
    // A connection of its own, closed at the end: the file is examined for the report and not kept
    // open for searching.
    SQLiteConnection c;
    c.setPath(path.toUtf8().constData());
    c.setReadOnly(true);
    if (!c.open()) {
        checkReadable(nullptr, std::string(), path, SearchData);
        return;
    }
    makeDefensive(c);
    if (checkReadable(&c, "main", path, SearchData)) checkTables(&c, "main", path, kSearchTables);
    c.close();
}

void FeatureManager::checkTables(SQLiteConnection* connection, const std::string& schema, const QString& path,
                                 const std::vector<NeededTable>& tables) {
    QStringList missing[3];
    for (const NeededTable& t : tables) {
        // The schema name is joined into the text because SQL cannot bind it; the callers pass the
        // fixed names "main" and "secondDB". Views count as tables, and upper and lower case do
        // not matter.
        std::unique_ptr<SQLPreparedCommand> find(connection->prepare(
            ("SELECT COUNT(*) FROM " + schema + ".sqlite_master WHERE type IN ('table', 'view') AND name = ? "
             "COLLATE NOCASE")
                .c_str()));
        // If the question itself cannot be asked, the table is not reported as missing.
        if (!find || !find->bindText(0, t.name)) continue;
        std::unique_ptr<SQLDataSet> rows(find->executeQuery());
        if (rows && !rows->isEof() && rows->getInt(0) > 0) continue;
        missing[t.use == MapData ? 0 : t.use == SearchData ? 1 : 2] << QLatin1String(t.name);
    }
    reportMissingTables(path, MapData, missing[0]);
    reportMissingTables(path, SearchData, missing[1]);
    reportMissingTables(path, RoutingData, missing[2]);
}

void FeatureManager::reportMissingTables(const QString& path, int use, const QStringList& tables) {
    if (tables.isEmpty()) return;
    const QString what = use == MapData      ? tr("der Karte fehlen ohne sie Straßen, Orte, Namen oder Punkte")
                         : use == SearchData ? tr("die Suche findet ohne sie nichts oder weniger")
                                             : tr("die Routenplanung findet ohne sie keine Route");
    const QString file = nativePath(path);
    reportDataProblem(use, tables.size() == 1 ? tr("In der Datei „%1“ fehlt die Tabelle %2: %3.")
                                                    .arg(file, tables.first(), what)
                                              : tr("In der Datei „%1“ fehlen die Tabellen %2: %3.")
                                                    .arg(file, tables.join(QStringLiteral(", ")), what));
}

QString FeatureManager::dataProblems(int uses) const {
    QStringList lines;
    for (const auto& [use, line] : problems_)
        if (use & uses) lines << line;
    return lines.join(QLatin1Char('\n'));
}

// The text itself is the key against duplicates, so the same fault found by two checks appears
// once.
void FeatureManager::reportDataProblem(int uses, const QString& line) {
    if (damaged_.contains(line)) return;
    damaged_ << line;
    problems_.emplace_back(uses, line);
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
}

bool FeatureManager::checkReadable(SQLiteConnection* connection, const std::string& schema, const QString& path,
                                   int uses) {
    // Starts as Unreadable, so a call without a connection goes straight to the report. Of the
    // faults, Damaged alone still returns true: the file is reported and used nevertheless.
    enum Fault { None, Unreadable, Damaged, NoFeatureData } fault = Unreadable;
    if (connection && !schema.empty()) {
        // A file cut short fails every read (its header counts more pages
        // than it holds), the schema query below included. Files of a town's
        // size are also read page by page, without the slower index
        // cross-checks; a region's database would take seconds at every
        // start for that.
        constexpr qint64 kFullCheckBytes = 64LL * 1024 * 1024;
        fault = None;
        // Up to 64 MiB, that is 67108864 bytes, the pages are checked. A larger file goes straight
        // on to the table count below.
        if (QFileInfo(path).size() <= kFullCheckBytes) {
            std::unique_ptr<SQLDataSet> check(
                connection->query(("PRAGMA " + schema + ".quick_check(1);").c_str()));
            const char* answer = check && !check->isEof() ? check->getText(0) : nullptr;
            fault = !answer ? Unreadable : std::string(answer) == "ok" ? None : Damaged;
        }
        if (fault == None) {
            // A database without any table of the feature, search or routing
            // data (an empty file is an empty database) is no such file.
            std::unique_ptr<SQLDataSet> known(connection->query(
                ("SELECT COUNT(*) FROM " + schema +
                 ".sqlite_master WHERE type = 'table' AND name IN ('FeatureShapes', 'FeaturePOI', 'FeatureCity', "
                 "'StreetNames', 'StreetNamePositions', 'FeatureStreetR', 'FeatureStreetSpecialR', 'Ortsnamen', "
                 "'Strassen', 'LCAdressen', 'FeatureStreet', 'AdminBndy', 'PLZ')")
                    .c_str()));
            if (!known || known->isEof())
                fault = Unreadable;
            else if (known->getInt(0) == 0)
                fault = NoFeatureData;
        }
    }
    if (fault == None) return true;
    const QString file = nativePath(path);
    QString line;
    if (fault == Damaged)
        line = tr("Die Datei „%1“ ist beschädigt; es fehlen Straßen, Namen, Orte oder Routen.").arg(file);
    else if (fault == NoFeatureData)
        line = tr("Die Datei „%1“ enthält keine Kartendaten dieser Art (falscher Aufbau oder leer).").arg(file);
    else
        line = tr("Die Datei „%1“ kann nicht ganz gelesen werden (unvollständig oder beschädigt).").arg(file);
    reportDataProblem(uses, line);
    // A damaged file whose pages mostly read still gives what it can.
    return fault == Damaged;
}

void FeatureManager::prepareStatements() {
    if (!connection_) return;
    // hasZ_ must have its final value before this runs: with the flag set, the statements name a
    // column Z and fail to prepare on tables without one.
    const std::string z = hasZ_ ? ", Z" : "";
    const std::string range = kRange;
    auto prep = [this](Statement s, const std::string& sql) {
        statements_[s].reset(connection_->prepare(sql.c_str()));
    };
    prep(SelectCellPOIs, "SELECT FeatureID, POIType, POISubType, XGK, YGK" + z + " FROM FeaturePOI WHERE (" + range + ")");
    // The admin level is the first parameter here, ahead of the two range limits.
    prep(SelectCellCities, "SELECT FeatureID, AdminLevel, Name, XGK, YGK" + z +
                               " FROM FeatureCity WHERE (AdminLevel <= ?) AND (" + range + ")");
    prep(SelectCellShapes, "SELECT Type, Data FROM FeatureShapes WHERE (TreeID = ?)");
    const std::string names =
        "SELECT StreetNames.Name, StreetNamePositions.Data, StreetNamePositions.SubType, "
        "StreetNamePositions.OSMID FROM StreetNamePositions INNER JOIN StreetNames ON "
        "StreetNamePositions.NameID = StreetNames.NameID WHERE ";
    // The prefix reaches only the first TreeID of the range; the second stands unqualified. That
    // works as long as StreetNames has no TreeID column of its own, otherwise the name would be
    // ambiguous.
    prep(SelectCellStreetNames, names + "(StreetNamePositions." + range + ")");
    prep(SelectCellMajorStreetNames,
         names + "(StreetNamePositions.SubType>13) AND (StreetNamePositions." + range + ")");
    prep(SelectRouteRelationOfWay,
         "SELECT RouteRelations.relation_Id,RouteRelations.id,RouteRelations.type,RouteRelations.route,"
         "RouteRelations.network,RouteRelations.area,RouteRelations.name,RouteRelations.name_de,"
         "RouteRelations.symbol,RouteRelations.wikisymbol,RouteRelations.route_from,RouteRelations.route_to,"
         "RouteRelations.reference,RouteRelations.description,RouteRelations.description_de,"
         "RouteRelations.operator,RouteRelations.operator_de,RouteRelations.osmcsymbol FROM RouteRelations "
         "JOIN RelationMember ON RouteRelations.relation_Id = RelationMember.relation_Id WHERE "
         "RelationMember.ref = ? AND RouteRelations.reference = ? ");
    if (hasSecondSchema()) {
        prep(SelectCellPOIsSecond, "SELECT FeatureID, POIType, POISubType, XGK, YGK" + z + " FROM " + secondSchema_ +
                                       ".FeaturePOI AS t WHERE (" + range + ")");
        prep(SelectCellShapesSecond, "SELECT Type, Data FROM " + secondSchema_ + ".FeatureShapes WHERE (TreeID = ?)");
    }
    // openDatabase() opens read-only, so the writing statements come into being after
    // createDatabase().
    if (!connection_->isReadOnly()) {
        prep(InsertShape, "INSERT INTO FeatureShapes (TreeID,Type,Data) VALUES (?,?,?)");
        prep(InsertStreetNamePositions,
             "INSERT INTO StreetNamePositions (TreeID,NameID,Data,SubType,OSMID) VALUES (?,?,?,?,?)");
        prep(InsertPOI, hasZ_ ? "INSERT INTO FeaturePOI (FeatureID,TreeID,POIType,POISubType,XGK,YGK,Z) "
                                "VALUES (?,?,?,?,?,?,?)"
                              : "INSERT INTO FeaturePOI (FeatureID,TreeID,POIType,POISubType,XGK,YGK) "
                                "VALUES (?,?,?,?,?,?)");
        prep(InsertCity, hasZ_ ? "INSERT INTO FeatureCity (FeatureID,TreeID,AdminLevel,Name,XGK,YGK,Z) "
                                 "VALUES (?,?,?,?,?,?,?)"
                               : "INSERT INTO FeatureCity (FeatureID,TreeID,AdminLevel,Name,XGK,YGK) "
                                 "VALUES (?,?,?,?,?,?)");
        prep(DeleteCellShapes, "DELETE FROM FeatureShapes WHERE TreeID = ?");
    }
}

void FeatureManager::releaseStatements() {
    for (auto& s : statements_) s.reset();
}

// Can be called with nothing open. The workers and the statements go before the connection,
// because SQLite does not fully close a connection that still has unfinished statements.
// secondSchema_ is emptied so that the next prepareStatements() does not ask for a database that
// is no longer attached.
void FeatureManager::closeDatabase() {
    const LoaderStop stop(*this);
    if (tourMarker_) tourMarker_->cancelWorkers();
    releaseStatements();
    if (connection_) connection_->close();
    connection_.reset();
    secondSchema_.clear();
}

bool FeatureManager::createDatabase(const QString& file) {
    const LoaderStop stop(*this);
    closeDatabase();
    QDir().mkpath(QFileInfo(file).absolutePath());
    // An existing file of that name is lost, including one that was open a moment ago; closing
    // comes first so that it is no longer in use.
    QFile::remove(file);
    auto conn = std::make_unique<SQLiteConnection>();
    conn->setPath(file.toUtf8().constData());
    if (!conn->open()) return false;
    // The same flag shapes the tables here and the insert statements in prepareStatements(), so it
    // must not change between the two.
    const std::string z = hasZ_ ? ", Z REAL" : "";
    const std::string tables[] = {
        "CREATE TABLE FeatureShapes (TreeID INTEGER, Type INTEGER, Data BLOB)",
        "CREATE TABLE FeaturePOI (FeatureID INTEGER, TreeID INTEGER, POIType INTEGER, POISubType INTEGER, "
        "XGK REAL, YGK REAL" + z + ", Name TEXT, StreetName TEXT, StreetNum TEXT, StreetSide TEXT, "
        "VanityCity TEXT, ActualAddress TEXT, Phone TEXT, Zusatz1 TEXT, Zusatz2 TEXT, Population INTEGER, "
        "X REAL, Y REAL, AREA_ID INTEGER)",
        "CREATE TABLE FeatureCity (FeatureID INTEGER, TreeID INTEGER, AdminLevel INTEGER, Name TEXT, "
        "XGK REAL, YGK REAL" + z + ")",
        "CREATE TABLE StreetNames (NameID INTEGER PRIMARY KEY, Name TEXT)",
        "CREATE TABLE StreetNamePositions (TreeID INTEGER, NameID INTEGER, Data BLOB, SubType INTEGER, "
        "OSMID INTEGER)",
        "CREATE TABLE POICategory (ID INTEGER PRIMARY KEY, Type INTEGER, SubType INTEGER, Name TEXT, Image TEXT)",
        "CREATE TABLE RouteRelations (id INTEGER PRIMARY KEY, relation_Id INTEGER, type TEXT, route TEXT, "
        "network TEXT, area TEXT, name TEXT, name_de TEXT, symbol TEXT, wikisymbol TEXT, route_from TEXT, "
        "route_to TEXT, reference TEXT, description TEXT, description_de TEXT, operator TEXT, "
        "operator_de TEXT, osmcsymbol TEXT)",
        "CREATE TABLE RelationMember (relation_Id INTEGER, ref INTEGER)",
        // Several rectangles per relation.
        "CREATE TABLE RelationBBox (relation_Id INTEGER, minx REAL, miny REAL, maxx REAL, maxy REAL)",
        "CREATE INDEX RelationBBoxRelation ON RelationBBox (relation_Id)",
        // One query per cell: every cell statement finds its rows by index.
        "CREATE INDEX FeatureShapesTree ON FeatureShapes (TreeID)",
        "CREATE INDEX FeaturePOITree ON FeaturePOI (TreeID)",
        "CREATE INDEX FeatureCityTree ON FeatureCity (TreeID, AdminLevel)",
        "CREATE INDEX StreetNamePositionsTree ON StreetNamePositions (TreeID, SubType)",
        "CREATE INDEX POICategoryType ON POICategory (Type, SubType)",
        "CREATE INDEX RelationMemberRef ON RelationMember (ref)",
        "CREATE INDEX RouteRelationsRelation ON RouteRelations (relation_Id)"};
    for (const std::string& sql : tables)
        if (!conn->execute(sql.c_str())) {
            // A file that cannot take the tables (a full disk) goes with
            // its connection.
            conn->close();
            QFile::remove(file);
            return false;
        }
    connection_ = std::move(conn);
    prepareStatements();
    return true;
}

// The order number is also the key: a second call with the same number replaces the earlier hooks.
void FeatureManager::setServiceHooks(int order, ServiceHooks hooks) { hooks_[order] = std::move(hooks); }

void FeatureManager::removeServiceHooks(int order) { hooks_.erase(order); }

// The numbers are 0 for opened, 1 for before close and 2 for reloaded. A hook must not remove its
// own entry while it runs, because the loop still stands on it.
void FeatureManager::runHooks(int which) {
    for (auto& [order, h] : hooks_) {
        (void)order;
        const std::function<void()>& f = which == 0 ? h.opened : which == 1 ? h.beforeClose : h.reloaded;
        if (f) f();
    }
}

// The sequence is stop, close, empty, read, open, start. With the loader stopped first,
// openDatabase() finds no thread to restart, so loading begins only after the designs have been
// read again. Without a settings file the database stays closed and the loader stopped, yet the
// reloaded hooks run all the same.
void FeatureManager::reload() {
    stopLoader();
    // Each "before close" hook returns once no thread of its service reads
    // the connection (the route marker's loads, the route search, the search
    // workers): the switch may come from an event handled while one runs.
    runHooks(1);
    closeDatabase();
    streetNamesVisible_ = false;
    visiblePOITypes_.clear();
    visibleStreetTypes_.clear();
    bbox_ = BBox2D();
    viewBox_ = BBox2D();
    evictAllCells();
    ageCounter_ = 0;
    paused_ = false;
    categories_.reset();
    resetSettings(true);
    const bool configured = readConfig();
    if (configured) openDatabase();
    runHooks(2);
    designs().reload();
    if (configured) startLoader();
    redraw2D_ = redraw3D_ = false;
}

// ---------------------------------------------------------------- cell keys

TreeID FeatureManager::computeTreeId(const BBox2D& root, double x, double y, int level) {
    // Halves the root box once per level. Digit bit 1 means the east half, bit 2 the south half,
    // and a point on a middle line goes west or north. In a root of 0 to 8 both ways, (5,1) at
    // level 2 gives 3 (east and south of 4,4) and then 2 (west and south of 6,2).
    if (!root.contains(P2D(x, y))) return TreeID(0);
    if (level <= 0) return TreeID::root();
    if (level > TreeID::kMaxLevel) return TreeID::fromDigits(std::vector<int>(size_t(level), 0));
    std::vector<int> digits;
    digits.reserve(size_t(level));
    double x0 = root.min.x, y0 = root.min.y, x1 = root.max.x, y1 = root.max.y;
    for (int i = 0; i < level; ++i) {
        const double mx = (x0 + x1) / 2, my = (y0 + y1) / 2;
        const int d = (x > mx ? 1 : 0) + (y < my ? 2 : 0);
        digits.push_back(d);
        if (d & 1) x0 = mx; else x1 = mx;
        if (d & 2) y1 = my; else y0 = my;
    }
    return TreeID::fromDigits(digits);
}

BBox2D FeatureManager::computeCellBox(const BBox2D& root, TreeID id) {
    // Retraces the halving of computeTreeId(), so both must read the digit bits alike. Digits 3, 2
    // in a root of 0 to 8 give the box from (4,0) to (6,2), which holds the point (5,1) of that
    // example.
    if (!id.isValid() || root.width() < 0 || root.height() < 0) return BBox2D();
    double x0 = root.min.x, y0 = root.min.y, x1 = root.max.x, y1 = root.max.y;
    for (int d : id.digits()) {
        const double mx = (x0 + x1) / 2, my = (y0 + y1) / 2;
        if (d & 1) x0 = mx; else x1 = mx;
        if (d & 2) y1 = my; else y0 = my;
    }
    return BBox2D(P2D(x0, y0), P2D(x1, y1));
}

std::vector<TreeID> FeatureManager::computeTreeIdsInBox(const BBox2D& root, const BBox2D& box, int level) {
    std::vector<TreeID> out;
    // Only the part inside the root box has cells; its minimum corner sets
    // the first cell and with it the step.
    const P2D lo(std::max(box.min.x, root.min.x), std::max(box.min.y, root.min.y));
    const P2D hi(std::min(box.max.x, root.max.x), std::min(box.max.y, root.max.y));
    // Written as negations so that a NaN corner ends here as well.
    if (!(lo.x <= hi.x) || !(lo.y <= hi.y)) return out;
    const TreeID first = computeTreeId(root, lo.x, lo.y, level);
    if (!first.isValid()) return out;
    if (level <= 0) return {first};
    const BBox2D cell = computeCellBox(root, first);
    const double cw = cell.width(), ch = cell.height();
    // A root box without width or height has cells of size zero; the divisions below need a
    // positive size.
    if (!(cw > 0) || !(ch > 0)) return {first};
    // The cells are counted in the grid of the level, not found by sampling
    // positions: a box clipped at the root's west or south border starts on
    // cell borders, where a sample rounded a hair to either side skipped a
    // cell. As many columns and rows as the box measures in cells, plus one,
    // from the first cell east- and northwards, and at least up to the cell
    // of the maximum corner; those beyond the root give 0.
    std::uint32_t c0 = 0, r0 = 0, c1 = 0, r1 = 0;
    if (!first.cellPosition(level, c0, r0) ||
        !computeTreeId(root, hi.x, hi.y, level).cellPosition(level, c1, r1))
        return {first};
    // Cells per side at this level. It also caps the two counting loops, which therefore end even
    // for a box measuring far more cells.
    const std::int64_t n = std::int64_t(1) << level;
    std::int64_t columns = 0, rows = 0;
    const double w = hi.x - lo.x, h = hi.y - lo.y;
    while (columns < w / cw + 1 && columns <= n) ++columns;
    while (rows < h / ch + 1 && rows <= n) ++rows;
    const std::int64_t east = std::max<std::int64_t>(c0 + columns - 1, c1);
    const std::int64_t north =
        std::min<std::int64_t>(std::int64_t(r0) - (rows - 1), r1);  // rows from the north
    bool outside = false;
    // Rows count from the north, so going north means counting down. Root 0 to 8, level 2, box
    // (1,1) to (5,3): cells are 2 wide, the first is column 0, row 3; 4/2+1 gives 3 columns and
    // 2/2+1 gives 2 rows, so columns 0 to 2 of rows 3 and 2, six cells.
    for (std::int64_t r = r0; r >= north; --r)
        for (std::int64_t c = c0; c <= east; ++c) {
            if (r < 0 || c >= n) {
                // One invalid id stands for all positions beyond the root, however many there are.
                // Users of the list must test for it, as the drawing passes do with isValid().
                if (!outside) out.push_back(TreeID(0));
                outside = true;
                continue;
            }
            out.push_back(TreeID::atCell(level, std::uint32_t(c), std::uint32_t(r)));
        }
    return out;
}

// ---------------------------------------------------- designs and categories

FeatureDesignManager& FeatureManager::designs() {
    // The program's manager uses the shared designs. Any other manager makes a set of its own on
    // first use, read from its own data folder and database.
    if (this == instance()) return *FeatureDesignManager::instance();
    if (!ownDesigns_) {
        ownDesigns_ = std::make_unique<FeatureDesignManager>(this);
        ownDesigns_->reload();
    }
    return *ownDesigns_;
}

const POICategoryList& FeatureManager::poiCategories() {
    if (categories_) return *categories_;
    // Created before the connection is tested, so an empty result is kept too: a call made while
    // no database is open fixes an empty list until reload() drops it.
    categories_ = std::make_unique<POICategoryList>();
    if (!connection_) return *categories_;
    auto read = [this](SQLDataSet* row) {
        POICategory c;
        c.id = row->getInt(0);
        c.type = row->getInt(1);
        c.subType = row->getInt(2);
        if (categoryNames_) c.name = QString::fromLatin1(latin1(row->getText(3)).c_str());
        c.imageName = QString::fromLatin1(iconBaseName(latin1(row->getText(4))).c_str());
        return c;
    };
    std::unique_ptr<SQLDataSet> tops(connection_->query(
        "SELECT ID, Type, SubType, Name, Image FROM POICategory WHERE SubType = 0"));
    if (!tops) return *categories_;
    for (; !tops->isEof(); tops->next(0)) categories_->categories.push_back(read(tops.get()));
    // The children are read after the top list is complete, since adding tops could move the
    // vector's elements while they are being filled.
    for (POICategory& top : categories_->categories) {
        const std::string sql = "SELECT ID, Type, SubType, Name, Image FROM POICategory WHERE Type = " +
                                std::to_string(top.type) + " AND SubType > 0";
        std::unique_ptr<SQLDataSet> subs(connection_->query(sql.c_str()));
        if (!subs) continue;
        for (; !subs->isEof(); subs->next(0)) top.children.push_back(read(subs.get()));
    }
    return *categories_;
}

// The pointer leads into the list itself and ends with it when reload() drops the categories.
const POICategory* POICategoryList::subCategory(int subType) const {
    for (const POICategory& top : categories)
        for (const POICategory& sub : top.children)
            if (sub.subType == subType) return &sub;
    return nullptr;
}

QString POICategoryList::nameOfSubType(int subType) const {
    const POICategory* c = subCategory(subType);
    return c ? c->name : QString();
}

QString poiCategoryName(int subType) {
    const POICategory* c = FeatureManager::instance()->poiCategories().subCategory(subType);
    if (!c) return QString();
    return QCoreApplication::translate("POI List", c->name.toUtf8().constData());
}

// ------------------------------------------------------------- layer state

double FeatureManager::viewScale() { return viewScaleValue(); }
void FeatureManager::setViewScale(double scale) { viewScaleValue() = scale; }
double FeatureManager::zoomLevel() { return zoomLevelValue(); }
void FeatureManager::setZoomLevel(double zoom) { zoomLevelValue() = zoom; }

void FeatureManager::setPOITypeVisible(int subType, bool visible) {
    if (visible) visiblePOITypes_.insert(subType);
    else visiblePOITypes_.erase(subType);
}

void FeatureManager::setStreetTypeVisible(int type, bool visible) {
    if (visible) visibleStreetTypes_.insert(type);
    else visibleStreetTypes_.erase(type);
    streetTypeMap_[type] = visible;
}

bool FeatureManager::isStreetTypeVisible(int type) const {
    const auto it = streetTypeMap_.find(type);
    return it != streetTypeMap_.end() && it->second;
}

bool FeatureManager::isFeatureVisible(const Feature* feature) const {
    if (!feature) return false;
    // The casts are unchecked, so featureType() must match the object's real class.
    switch (feature->featureType()) {
        case Feature::KindPOI:
            return isPOITypeVisible(static_cast<const FeaturePOI*>(feature)->poiSubType());
        case Feature::KindStreetName: return streetNamesVisible_;
        case Feature::KindHighway:
            return visibleStreetTypes_.count(static_cast<const FeatureHighway*>(feature)->type()) != 0;
        case Feature::KindCity: return cityNamesVisible_;
        default: return false;
    }
}

void FeatureManager::addPOIHit(double x, double y, double halfSize, int featureId) {
    poiHits_.push_back(POIHit{int(x), int(y), int(halfSize), featureId});
}

int FeatureManager::poiAt(double x, double y) const {
    // Brings the position into the coordinates of the stored hits, which are cut to whole units
    // just like the point below.
    const P2D g = CoordManager::instance()->addOrigin(P2D(x, y));
    const int px = int(g.x), py = int(g.y);
    // Searched from the last entry back, so of overlapping symbols the one added last is found.
    // The border counts: with x 100 and half size 8, 108 still hits and 109 does not.
    for (auto it = poiHits_.rbegin(); it != poiHits_.rend(); ++it)
        if (std::abs(py - it->y) <= it->halfSize && std::abs(px - it->x) <= it->halfSize) return it->featureId;
    return 0;
}

namespace {

double cross(const P2D& o, const P2D& a, const P2D& b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

bool inTriangle(const P2D& p, const P2D& a, const P2D& b, const P2D& c) {
    const double d1 = cross(a, b, p), d2 = cross(b, c, p), d3 = cross(c, a, p);
    // A zero product counts for neither side, so points on an edge are inside, and the corners may
    // run in either direction.
    const bool neg = d1 < 0 || d2 < 0 || d3 < 0, pos = d1 > 0 || d2 > 0 || d3 > 0;
    return !(neg && pos);
}

}  // namespace

bool FeatureManager::routeRelationAt(double x, double y, int& routeType, int& wayId, std::string& reference) const {
    const P2D p = CoordManager::instance()->addOrigin(P2D(x, y));
    // The first match in stored order is taken, where poiAt() takes the last. On false the three
    // results are left as they were.
    for (const RouteHit& h : routeHits_) {
        const BBox2D box(h.a, h.b);
        if (!box.contains(p)) continue;
        // The diagonal from a to b cuts the box into two triangles.
        const P2D c1(h.a.x, h.b.y), c2(h.b.x, h.a.y);
        if (!inTriangle(p, h.a, h.b, c1) && !inTriangle(p, h.a, h.b, c2)) continue;
        routeType = h.routeType;
        wayId = h.wayId;
        reference = h.reference;
        return true;
    }
    return false;
}

bool FeatureManager::routeRelationInfo(int wayId, const std::string& reference, RouteRelationText& out) const {
    SQLPreparedCommand* s = statement(SelectRouteRelationOfWay);
    if (!s || !connection_) return false;
    // The connection and this statement are shared with other users, and the lock is held until
    // the last column is read. row is declared after it and so is released before it.
    std::lock_guard<std::recursive_mutex> lock(connection_->mutex());
    s->reset();
    s->bindInt(0, wayId);
    s->bindText(1, reference.c_str());
    std::unique_ptr<SQLDataSet> row(s->executeQuery());
    if (!row || row->isEof()) return false;
    auto text = [&](int column) { return latin1(row->getText(column)); };
    auto pick = [&](int de, int plain) {
        const std::string local = text(de);
        // A German text of one character counts as absent, and the plain column is used.
        return local.size() > 1 ? local : text(plain);
    };
    // The numbers are positions in the SELECT list of prepareStatements(); a column inserted there
    // shifts them here.
    out.name = pick(7, 6);
    out.description = pick(14, 13);
    out.operatorName = pick(16, 15);
    out.from = text(10);
    out.to = text(11);
    out.symbol = text(8);
    out.wikiSymbol = text(9);
    return true;
}

// ------------------------------------------------------- cache and loader

FeatureSet* FeatureManager::getCell(TreeID id) {
    // Found without managerLock_, because the loader thread reads the two maps but does not add or
    // remove entries. Changes take the lock, since the loader walks the maps. The set returned
    // still belongs to the cache, and a later call may evict it.
    const auto found = cells_.find(id);
    if (found != cells_.end()) {
        CellEntry& e = found->second;
        // The newest cell is left alone, which spares the lock when the same cell is asked for
        // repeatedly. With the counter at 10, a cell of age 9 stays as it is; one of age 4 moves
        // to age 10 and the counter goes to 11.
        if (e.age < ageCounter_ - 1) {
            std::lock_guard<std::mutex> lock(managerLock_);
            ages_.erase(e.age);
            e.age = ageCounter_;
            ages_[ageCounter_] = id;
            ++ageCounter_;
        }
        return e.set;
    }
    // One cell goes for one that comes. If the limit was lowered, the cache therefore stays at its
    // size here and does not shrink to the new limit.
    if (int(cells_.size()) >= effectiveLimit_ && !cells_.empty()) {
        std::lock_guard<std::mutex> lock(managerLock_);
        if (ages_.empty()) {
            features::log("Hier ist etwas ganz boese schief gelaufen!!\n");
            return nullptr;
        }
        const TreeID oldest = ages_.begin()->second;
        const auto it = cells_.find(oldest);
        if (it == cells_.end()) {
            features::log("Hier ist etwas ganz boese schief gelaufen!!\n");
            return nullptr;
        }
        FeatureSet* victim = it->second.set;
        ages_.erase(ages_.begin());
        cells_.erase(it);
        // The set is already out of both maps, so the loader cannot find it any more. Taking its
        // lock waits for a holder that is still busy with it before the set is deleted.
        victim->lock();
        if (writeBack_) victim->storeAll();
        victim->unlock();
        delete victim;
    }
    if (effectiveLimit_ <= 0) return nullptr;
    auto* set = new FeatureSet(id, this);
    set->ensureLoaded(false);
    {
        std::lock_guard<std::mutex> lock(managerLock_);
        cells_[id] = CellEntry{ageCounter_, set};
        ages_[ageCounter_] = id;
        ++ageCounter_;
    }
    // After the entry is in the maps and the lock is released, so that the woken loader finds the
    // new cell.
    if (!set->isLoaded()) wakeLoader();
    return set;
}

bool FeatureManager::syncLoadCell(TreeID id, FeatureSet* set) {
    if (!set || !id.isValid()) return false;
    // A paused loader picks no further cells, so the set is filled directly and not through a
    // temporary one.
    if (paused_.load()) return set->loadCell();
    if (!readCellsAtOnce_) return false;
    // The loader may be reading the same cell: read into a set of its own
    // and hand the lists over while the cell is still unloaded, as it does.
    FeatureSet temporary(id, this);
    // Read before the lock is taken, so the cache is not blocked during the queries. If the loader
    // was quicker, the lists read here are dropped.
    temporary.loadCell();
    std::lock_guard<std::mutex> lock(managerLock_);
    if (!set->isLoaded()) set->adoptLists(temporary);
    return set->isLoaded();
}

void FeatureManager::setLoaderPaused(bool paused) {
    // Set before the pending cells are dropped, so that a pausing loader does not choose another.
    // Cells not yet loaded go at both the start and the end of a pause; getCell() adds them again
    // when they are wanted.
    paused_ = paused;
    dropPendingCells();
    if (!paused) {
        effectiveLimit_ = configuredLimit_;
        wakeLoader();
    }
}

void FeatureManager::wakeLoader() {
    {
        // The flag is raised under the lock of the wait: otherwise the call could fall between the
        // loader's test and its sleep and be lost.
        std::lock_guard<std::mutex> lock(sleepLock_);
        workAsked_ = true;
    }
    wake_.notify_all();
}

void FeatureManager::updateDrawList(const BBox2D& box, int dpi) {
    emit drawListRequested(box, dpi);
    if (dpi <= 0 || bbox_.width() <= 0) return;
    // The box is the whole picture being drawn: its labels are collected
    // within it (setViewBox is ignored while the loader is paused) and placed
    // anew over all of it on the next frame, whatever part of it a frame's
    // camera shows.
    viewBox_ = box;
    viewComplete_ = false;
    // More dots per inch ask for smaller cells. For a root 8000 wide and a picture 1000 wide, 96
    // dpi gives a threshold of 1000 and three halvings; 192 dpi gives 500 and four.
    const double threshold = std::max(box.width(), box.height()) * 96.0 / dpi;
    int count = 0;
    double step = bbox_.width();
    while (step > threshold && count < 64) {
        step /= 2;
        ++count;
    }
    const int level = std::min(count, defaultLevel_);
    drawList_.clear();
    for (TreeID id : treeIdsInBox(box, level)) drawList_.insert(id);
    features::log("Drawlist hat " + std::to_string(drawList_.size()) + " Elemente in Level " +
                  std::to_string(level) + "\r\n");
    // The cache must hold the whole picture, or its cells would evict each other while it is
    // drawn. With a configured limit of 500, a list of 700 raises it to 700 and one of 1400 to the
    // cap of 1000. The configured value returns when the pause ends.
    if (int(drawList_.size()) > configuredLimit_) effectiveLimit_ = int(drawList_.size());
    effectiveLimit_ = std::min(effectiveLimit_, kMaxEffectiveLimit);
}

void FeatureManager::setViewBox(const BBox2D& box) {
    if (paused_.load()) return;
    viewBox_ = box;
}

void FeatureManager::requestCells() {
    wanted2D_.clear();
    const double e = std::max(viewBox_.width(), viewBox_.height());
    const double rw = bbox_.width();
    if (!(rw > e)) {
        wanted2D_.insert(TreeID::root());
        return;
    }
    // Finds the first level whose cells are no wider than the view's longer side; they are then
    // still wider than half of it. Three samples lie at most half a side apart, so in a square
    // root box none skips a cell. Root 8000 and view 900: 1000 is too wide, level 4 gives 500, and
    // the samples are at most 450 apart.
    int f = 1;
    while (rw / std::pow(2.0, f) > e && f < 64) ++f;
    const int level = std::min(f, defaultLevel_);
    const double x0 = std::max(viewBox_.min.x, bbox_.min.x), y0 = std::max(viewBox_.min.y, bbox_.min.y);
    const double x1 = std::min(viewBox_.max.x, bbox_.max.x), y1 = std::min(viewBox_.max.y, bbox_.max.y);
    // A view entirely outside the data wants no cells.
    if (!(x0 <= x1) || !(y0 <= y1)) return;
    const double xs[3] = {x0, (x0 + x1) / 2, x1}, ys[3] = {y0, (y0 + y1) / 2, y1};
    for (double x : xs)
        for (double y : ys) wanted2D_.insert(treeIdAt(x, y, level));
}

void FeatureManager::checkViewComplete() {
    // Compares with the list of the previous frame. While the list differs or a cell is unloaded,
    // the view counts as changed. The first complete frame counts as changed once more, and from
    // the second on it is unchanged, so work that depends on the change runs one last time with
    // all cells present.
    bool complete = wanted2D_.size() == drawList_.size();
    for (auto a = wanted2D_.begin(), b = drawList_.begin(); complete && a != wanted2D_.end(); ++a, ++b) {
        if (a->code() == 0 || *a != *b) {
            complete = false;
            break;
        }
        FeatureSet* set = getCell(*a);
        // A null or unloaded cell ends the loop through its condition; the remaining cells are
        // requested when they are drawn.
        if (!set || !set->isLoaded()) complete = false;
    }
    if (!complete) {
        viewChanged_ = true;
        viewComplete_ = false;
    } else if (!viewComplete_.load()) {
        viewChanged_ = true;
        viewComplete_ = true;
    } else {
        viewChanged_ = false;
    }
}

void FeatureManager::collectCells3D(const Camera* camera) {
    if (!camera) {
        wanted3D_.clear();
        return;
    }
    // The camera position is relative to the 3D origin, while the cell boxes are in grid
    // coordinates.
    const P2D origin = CoordManager::instance()->origin3D;
    collectCells3DAt(P2D(camera->EyePos.x + origin.x, camera->EyePos.y + origin.y));
}

namespace {

double boxDistance(const BBox2D& b, const P2D& p) {
    const bool inX = p.x >= b.min.x && p.x <= b.max.x, inY = p.y >= b.min.y && p.y <= b.max.y;
    if (inX && inY) return 0.0;
    if (inX) return std::min(std::fabs(p.y - b.min.y), std::fabs(p.y - b.max.y));
    if (inY) return std::min(std::fabs(p.x - b.min.x), std::fabs(p.x - b.max.x));
    // Beside a corner, the distance to that corner counts. For a box of 0 to 10 both ways and the
    // point (13,14) the differences are 3 and 4, so the result is a hair above 5.
    const double dx = std::min(std::fabs(p.x - b.min.x), std::fabs(p.x - b.max.x));
    const double dy = std::min(std::fabs(p.y - b.min.y), std::fabs(p.y - b.max.y));
    return std::sqrt(dx * dx + dy * dy + 0.00001);
}

}  // namespace

void FeatureManager::collectCells3DAt(const P2D& ground) {
    wanted3D_.clear();
    // Each configured level is searched on its own from the root, so cells of several levels can
    // cover the same ground in the result.
    for (const auto& [level, distance] : viewDistances3D_) {
        if (level < 0 || level > TreeID::kMaxLevel) continue;
        std::vector<TreeID> stack{TreeID::root()};
        while (!stack.empty()) {
            const TreeID cell = stack.back();
            stack.pop_back();
            // A child lies within its parent and cannot be nearer than it, so a cell beyond the
            // distance drops its whole subtree.
            if (boxDistance(cellBox(cell), ground) > distance) continue;
            if (cell.level() < level) {
                for (int d = 3; d >= 0; --d) stack.push_back(cell.child(d));
            } else {
                wanted3D_.insert(cell);
            }
        }
    }
}

void FeatureManager::dropPendingCells() {
    std::lock_guard<std::mutex> lock(managerLock_);
    bool again = true;
    // Starts over after each removal, because erasing ends the validity of the iterator the loop
    // stands on.
    while (again) {
        again = false;
        for (auto it = ages_.rbegin(); it != ages_.rend(); ++it) {
            const auto cell = cells_.find(it->second);
            if (cell == cells_.end() || cell->second.set->isLoaded()) continue;
            FeatureSet* set = cell->second.set;
            // The base of a reverse iterator points one element further on; stepping once more
            // before taking it yields the entry that was just examined.
            ages_.erase(std::next(it).base());
            cells_.erase(cell);
            // Waits for whoever still holds the set. A load of this cell already under way in the
            // loader fills a temporary set, finds no entry afterwards and is dropped.
            set->lock();
            set->unlock();
            delete set;
            again = true;
            break;
        }
    }
}

void FeatureManager::evictAllCells() {
    std::lock_guard<std::mutex> lock(managerLock_);
    // Goes from the oldest to the newest. The sets are not locked one by one: reload() and the
    // destructor stop the loader before they call this.
    while (!cells_.empty() && !ages_.empty()) {
        const auto cell = cells_.find(ages_.begin()->second);
        ages_.erase(ages_.begin());
        if (cell == cells_.end()) continue;
        if (writeBack_) cell->second.set->storeAll();
        delete cell->second.set;
        cells_.erase(cell);
    }
    // Takes the sets that no age entry led to, so that none is left undeleted.
    for (auto& [id, e] : cells_) {
        (void)id;
        if (writeBack_) e.set->storeAll();
        delete e.set;
    }
    cells_.clear();
    ages_.clear();
}

int FeatureManager::cachedCellCount() const {
    std::lock_guard<std::mutex> lock(managerLock_);
    return int(cells_.size());
}

std::vector<TreeID> FeatureManager::cachedCellsNewestFirst() const {
    std::lock_guard<std::mutex> lock(managerLock_);
    std::vector<TreeID> out;
    for (auto it = ages_.rbegin(); it != ages_.rend(); ++it) out.push_back(it->second);
    return out;
}

bool FeatureManager::isCached(TreeID id) const {
    std::lock_guard<std::mutex> lock(managerLock_);
    return cells_.count(id) != 0;
}

void FeatureManager::startLoader() {
    // joinable() stays true until the thread is joined, so a second start does nothing and a new
    // thread needs stopLoader() first.
    if (loader_.joinable()) return;
    keepRunning_ = true;
    insideLoop_ = true;
    loader_ = std::thread([this] { loaderLoop(); });
}

// Returns after a load in progress has finished, so callers may then change the connection. It
// must not be called from the loader itself, nor while managerLock_ is held, since the loader
// needs that lock to finish.
void FeatureManager::stopLoader() {
    {
        std::lock_guard<std::mutex> lock(sleepLock_);
        keepRunning_ = false;
    }
    wake_.notify_all();
    if (loader_.joinable()) loader_.join();
    insideLoop_ = false;
}

void FeatureManager::loaderLoop() {
    insideLoop_ = true;
    // The pause between loads; a stop ends it at once.
    auto rest = [this] {
        std::unique_lock<std::mutex> lock(sleepLock_);
        // A new cell does not cut this pause short, as the condition looks only at the stop. With
        // 40 ms after each load, at most 25 cells a second are read.
        wake_.wait_for(lock, kLoaderSleep, [this] { return !keepRunning_.load(); });
    };
    // With nothing to load (or paused) the loader sleeps until a new cell,
    // the end of the pause or a stop wakes it, so an idle program has no
    // thread waking many times a second to find nothing to do. The flag is
    // taken down before each look at the cells: a cell added during the look
    // raises it again and the wait below returns at once.
    auto idle = [this] {
        std::unique_lock<std::mutex> lock(sleepLock_);
        wake_.wait(lock, [this] { return !keepRunning_.load() || workAsked_; });
    };
    while (keepRunning_.load()) {
        {
            std::lock_guard<std::mutex> lock(sleepLock_);
            workAsked_ = false;
        }
        if (paused_.load()) {
            idle();
            continue;
        }
        TreeID next;
        bool found = false;
        {
            std::lock_guard<std::mutex> lock(managerLock_);
            // The newest ages come first, so the cells asked for last are loaded before those a
            // moving view has left behind.
            for (auto it = ages_.rbegin(); it != ages_.rend(); ++it) {
                const auto cell = cells_.find(it->second);
                if (cell != cells_.end() && !cell->second.set->isLoaded()) {
                    next = it->second;
                    found = true;
                    break;
                }
            }
        }
        if (found) {
            // Loaded outside the lock, so drawing can go on using and changing the cache during
            // the queries.
            FeatureSet temporary(next, this);
            temporary.loadCell();
            bool adopted = false;
            {
                std::lock_guard<std::mutex> lock(managerLock_);
                // Searched again by id: the cell may have been evicted during the load, and a
                // pointer kept from before could lead to a deleted set.
                const auto cell = cells_.find(next);
                // A frame that reads its cells at once may have taken it meanwhile.
                if (cell != cells_.end() && !cell->second.set->isLoaded()) {
                    cell->second.set->adoptLists(temporary);
                    adopted = true;
                }
            }
            // Sent after the lock is released, so that a receiver called directly could use the
            // cache without blocking on it.
            if (adopted) emit cellLoaded(next);
            rest();
        } else {
            idle();
        }
    }
    insideLoop_ = false;
}
