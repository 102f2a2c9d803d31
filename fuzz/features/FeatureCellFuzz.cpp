// A damaged feature database: opened as the start opens it, the POI
// categories read and cells loaded at every level of one path and in the
// cells the tables name. Seeded with a small hand-made database and a cut
// copy of the generated demo town's.
#include "fuzz/support/Fuzz.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <memory>
#include <set>
#include <string>

#include "features/Feature.h"
#include "features/FeatureManager.h"
#include "features/FeatureSet.h"
#include "fuzz/features/DemoTown.h"
#include "render/streets/StreetShape.h"
#include "UtilsLib/SQLiteConnection.h"

namespace {

// The box equals the one the seed builder sets below, so the point (100, 100) falls into the same
// cells when a seeded database is opened with this configuration.
const char kConfig[] = "BBOX\n0 0 1024 1024\nPOIMINLEVEL\n2\nSTREETNAMELEVEL\n1\nCITYMAXLEVEL\n3\n";

QString product() { return QString::fromStdString(fuzz::scratchDir() + "/product"); }

void writeConfig() {
    QDir().mkpath(product() + QStringLiteral("/features"));
    QFile f(product() + QStringLiteral("/features/features.cfg"));
    if (f.open(QIODevice::WriteOnly)) f.write(kConfig);
}

// The check holds for damaged tables too: after loadCell() the set must count as loaded, whatever
// the rows contained. The lists are then walked only to run allDrawable() on them; its result is
// not used.
void loadCell(FeatureManager& manager, TreeID id) {
    FeatureSet set(id, &manager);
    set.loadCell();
    if (!set.isLoaded()) __builtin_trap();
    for (int i = 0; i < set.listCount(); ++i) set.list(i)->allDrawable();
}

// Up to a few cells of each feature table, as their rows name them.
std::set<std::uint32_t> cellsInTables(FeatureManager& manager) {
    // Four tables with at most four ids each give up to 16 codes, and the set drops those that
    // several tables share. A query that yields no data set adds nothing. Ids are cut to 32 bits,
    // so a stored 4294967297 becomes 1; the caller has to test each code for validity.
    std::set<std::uint32_t> out;
    for (const char* table : {"FeatureShapes", "FeaturePOI", "FeatureCity", "StreetNamePositions"}) {
        const std::string sql = std::string("SELECT DISTINCT TreeID FROM ") + table + " LIMIT 4";
        std::unique_ptr<SQLDataSet> rows(manager.connection()->query(sql.c_str()));
        for (; rows && !rows->isEof(); rows->next(0)) out.insert(std::uint32_t(rows->getInt64(0)));
    }
    return out;
}

}  // namespace

GLIDORA_FUZZ_SEEDS(seeds) {
    const std::string town = seeds.scratch("town-cut.dbc");
    if (demotown::reducedDatabase(town, 12)) seeds.addFile("demotown.dbc", town);

    const std::string path = seeds.scratch("FeatureData.dbc");
    FeatureManager builder(false);
    builder.setBBox(BBox2D(P2D(0, 0), P2D(1024, 1024)));
    // Without a new database only the town's seed, if there was one, remains.
    if (!builder.createDatabase(QString::fromStdString(path))) return;
    const TreeID cell = builder.treeIdAt(100, 100, 3);
    FeatureSet set(cell, &builder);
    auto* h = new FeatureHighway;
    h->setType(6);
    h->setShape(new StreetShape{P2D(90, 90), P2D(120, 110)});
    h->setStoreFlag(Feature::New);
    set.addFeature(h);
    auto* city = new FeatureCity;
    city->setId(1);
    city->setAdminLevel(2);
    city->setName("Glidorf");
    city->setPosition(100, 100, 0);
    city->setStoreFlag(Feature::New);
    set.addFeature(city);
    auto* poi = new FeaturePOI;
    poi->setId(2);
    poi->setPoiType(1);
    poi->setPoiSubType(101);
    poi->setPosition(101, 101, 0);
    poi->setStoreFlag(Feature::New);
    set.addFeature(poi);
    auto* name = new FeatureStreetName;
    name->setNameId(1);
    name->setSubType(6);
    auto* p = new SimpleNamePosition;
    p->setAnchor(100, 100);
    p->setDirection(1, 0);
    name->addPosition(p);
    name->setStoreFlag(Feature::New);
    set.addFeature(name);
    set.storeAll();
    // The literal is split because a hex escape takes every hex digit that follows: unsplit, the
    // "e" would become part of the escape. The name id 1 is the one given to the label above.
    builder.connection()->execute("INSERT INTO StreetNames VALUES (1, 'Hauptstra\xDF" "e')");
    builder.connection()->execute("INSERT INTO POICategory VALUES (1, 1, 0, 'Essen', 'essen.png'), "
                                  "(2, 1, 101, 'Caf\xE9', 'cafe.png')");
    // The builder lets go of the file before the second connection rewrites it, since VACUUM needs
    // exclusive access.
    builder.closeDatabase();
    // Small pages keep the file within the fuzzer's input size.
    SQLiteConnection packer;
    packer.setPath(path.c_str());
    if (packer.open()) {
        packer.execute("PRAGMA page_size = 512");
        packer.execute("VACUUM");
        packer.close();
    }
    seeds.addFile("town.dbc", path);
}

GLIDORA_FUZZ_TARGET(data, size) {
    writeConfig();
    QDir().mkpath(product() + QStringLiteral("/Features"));
    const std::string file = product().toStdString() + "/Features/FeatureData.dbc";
    // SQLite would take a journal left by an earlier input as an interrupted transaction and could
    // roll it back into the new file, so it goes before the bytes are written.
    QFile::remove(QString::fromStdString(file) + QStringLiteral("-journal"));
    {
        // The inner block closes the file, which flushes the bytes to disk before the database is
        // opened.
        QFile f(QString::fromStdString(file));
        if (!f.open(QIODevice::WriteOnly)) return;
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    FeatureManager manager(false);
    manager.setDataFolder(product());
    if (!manager.readConfig() || !manager.openDatabase()) return;
    manager.poiCategories();
    // Climbs from the level 4 cell through its parents, passing level 3, where the seed stores its
    // features. The root is loaded as well, and the break ends the loop there without asking for
    // its parent.
    for (TreeID id = manager.treeIdAt(100, 100, 4); id.isValid(); id = id.parent()) {
        loadCell(manager, id);
        if (id == TreeID::root()) break;
    }
    for (std::uint32_t code : cellsInTables(manager))
        if (TreeID(code).isValid()) loadCell(manager, TreeID(code));
}
