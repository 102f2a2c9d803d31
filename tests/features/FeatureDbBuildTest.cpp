// The product builder on long ways: every cell gets the pieces of a line
// that cross it, so a way of 100,000 nodes zigzagging over 20 km builds a
// small database in bounded memory, and inputs beyond the caps are refused
// by name before anything is written; a cell keeps its rows in the order
// they came.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "coords/CoordManager.h"
#include "features/FeatureManager.h"
#include "features/TreeID.h"
#include "render/streets/StreetShape.h"
#include "tests/support/TestData.h"
#include "tools/featuredb/FeatureDbBuilder.h"
#include "UtilsLib/SQLiteConnection.h"

namespace {

constexpr std::int64_t kWayId = 4711;

// A residential way of n nodes from (lon0, lat0) north-east over about
// 20 km, each node `offside` metres (25 m unless told) to the left or right
// of the diagonal in turn.
featuredb::OsmData zigzag(int n, double offside = 25.0) {
    featuredb::OsmData data;
    const double lon0 = 12.3, lat0 = 55.5;
    const double metresPerDegree = 6371008.8 * M_PI / 180.0;
    const double north = 1.0 / metresPerDegree, east = north / std::cos(lat0 * M_PI / 180.0);
    const double along = 20000.0 / std::sqrt(2.0) / (n - 1);
    featuredb::OsmWay way;
    way.id = kWayId;
    for (int i = 0; i < n; ++i) {
        const double side = (i % 2 ? offside : -offside) / std::sqrt(2.0);
        data.nodes.add(i + 1, lon0 + (i * along - side) * east, lat0 + (i * along + side) * north);
        way.nodes.push_back(i + 1);
    }
    way.tags["highway"] = "residential";
    way.tags["name"] = "Zickzackweg";
    data.ways.push_back(std::move(way));
    return data;
}

long peakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

struct Piece {
    std::uint32_t tree;
    StreetShape shape;
};

std::vector<Piece> piecesOf(const QString& database) {
    std::vector<Piece> out;
    SQLiteConnection db;
    const QByteArray path = database.toUtf8();
    db.setPath(path.constData());
    db.setReadOnly(true);
    if (!db.open()) return out;
    std::unique_ptr<SQLDataSet> rows(db.query("SELECT TreeID, Data FROM FeatureShapes"));
    for (; rows && !rows->isEof(); rows->next(0)) {
        Piece p{std::uint32_t(rows->getInt64(0)), {}};
        p.shape.fromBlob(rows->getBlob(1), size_t(rows->getBytes(1)));
        out.push_back(std::move(p));
    }
    return out;
}

TEST(FeatureDbBuild, ALongZigzagWayBuildsInPiecesPerCell) {
    const featuredb::OsmData data = zigzag(100000);
    featuredb::BuildOptions options;
    QString error;
    ASSERT_TRUE(featuredb::gridForData(data, options.coordSystem, options.zone, &error)) << error.toStdString();
    // The line's length in the grid, node by node.
    CoordManager coords;
    double length = 0;
    P2D last;
    StreetShape line;
    for (const auto& [id, node] : data.nodes) {
        const P2D p = coords.convertGeoToSystem(node.lon, node.lat, options.coordSystem, options.zone);
        if (id > 1) length += std::hypot(p.x - last.x, p.y - last.y);
        last = p;
        line.addPoint(p);
    }
    ASSERT_GT(length, 100000 * 30.0);  // 35 m a node across the diagonal

    test::TempDir dir;
    const long before = peakKilobytes();
    ASSERT_TRUE(featuredb::buildFeatures(data, QString::fromStdString(dir.path()), options, &error))
        << error.toStdString();
    const double builtMB = double(peakKilobytes() - before) / 1024.0;
    EXPECT_LT(builtMB, 1024.0);

    const QString database = QString::fromStdString(dir.path()) + QStringLiteral("/Features/FeatureData.dbc");
    EXPECT_LT(QFileInfo(database).size(), 50LL * 1024 * 1024);

    FeatureManager cells(false);
    cells.setDataFolder(QString::fromStdString(dir.path()));
    ASSERT_TRUE(cells.readConfig());
    // Per level the pieces lie in their cells and add up to the line
    // simplified for the level; at the finest level nearly every node stays
    // (each is 35 m off its neighbours' line): about the way's length.
    std::map<int, double> perLevel;
    for (const Piece& p : piecesOf(database)) {
        const TreeID id(p.tree);
        ASSERT_TRUE(id.isValid());
        BBox2D box = cells.cellBox(id);
        box.min = P2D(box.min.x - 1, box.min.y - 1);  // 32-bit floats of the blob
        box.max = P2D(box.max.x + 1, box.max.y + 1);
        for (const P2D& q : p.shape.pointList())
            ASSERT_TRUE(box.contains(q)) << std::hex << p.tree << std::dec << " " << q.x << " " << q.y;
        perLevel[id.level()] += p.shape.length();
    }
    ASSERT_EQ(perLevel.size(), 4u);  // residential streets: the finest level and three above it
    EXPECT_EQ(perLevel.rbegin()->first, cells.defaultLevel());
    EXPECT_NEAR(perLevel.rbegin()->second / length, 1.0, 1e-2);
    for (const auto& [level, sum] : perLevel) {
        const double simplified =
            featuredb::simplifiedLine(line, cells.bbox().width() / std::pow(2.0, level) / 512.0).length();
        EXPECT_NEAR(sum / simplified, 1.0, 1e-3) << "level " << level;
    }
}

// A cell keeps its rows together and in the order they came: its street
// types in the order they first came to it, each type's pieces and the name
// labels in the order of their ways, whatever the data holds around them.
TEST(FeatureDbBuild, ACellsRowsComeInTheOrderTheirWaysCame) {
    // Three short ways in the south-west corner, far from a lone node in the
    // north-east that widens the root box: a residential street, a footway,
    // another residential street, the streets named.
    featuredb::OsmData data;
    const double lon0 = 12.3, lat0 = 55.5, step = 0.0001;  // about 6 m east, 11 m north
    auto node = [&](std::int64_t id, double east, double north) {
        data.nodes.add(id, lon0 + east * step, lat0 + north * step);
    };
    struct Way {
        std::int64_t id;
        const char* highway;
        const char* name;
        double north;
    };
    const Way ways[] = {
        {11, "residential", "Erster Weg", 0}, {12, "footway", "", 2}, {13, "residential", "Dritter Weg", 4}};
    for (const Way& w : ways) {
        featuredb::OsmWay way;
        way.id = w.id;
        for (int i = 0; i < 2; ++i) {
            node(w.id * 10 + i, 8 * i, w.north);
            way.nodes.push_back(w.id * 10 + i);
        }
        way.tags["highway"] = w.highway;
        if (*w.name) way.tags["name"] = w.name;
        data.ways.push_back(std::move(way));
    }
    node(1, 300, 200);
    data.nodes.finish();
    featuredb::BuildOptions options;
    ASSERT_TRUE(featuredb::gridForData(data, options.coordSystem, options.zone, nullptr));
    test::TempDir dir;
    QString error;
    ASSERT_TRUE(featuredb::buildFeatures(data, QString::fromStdString(dir.path()), options, &error))
        << error.toStdString();

    SQLiteConnection db;
    const QByteArray path =
        (QString::fromStdString(dir.path()) + QStringLiteral("/Features/FeatureData.dbc")).toUtf8();
    db.setPath(path.constData());
    db.setReadOnly(true);
    ASSERT_TRUE(db.open());
    CoordManager coords;
    // The northing between ways 11 and 13 (the footway lies there too).
    const double betweenWays =
        coords.convertGeoToSystem(lon0, lat0 + 3 * step, options.coordSystem, options.zone).y;
    // Per cell in the order of the file: the pieces as street type and way
    // (the way by its northing), the labels by way id.
    std::map<std::uint32_t, std::vector<std::string>> pieces, labels;
    std::uint32_t lastTree = 0;
    std::unique_ptr<SQLDataSet> rows(db.query("SELECT TreeID, Type, Data FROM FeatureShapes ORDER BY rowid"));
    for (; rows && !rows->isEof(); rows->next(0)) {
        const std::uint32_t tree = std::uint32_t(rows->getInt64(0));
        EXPECT_LE(lastTree, tree) << "the rows of a cell lie together, the cells in key order";
        lastTree = tree;
        StreetShape shape;
        shape.fromBlob(rows->getBlob(2), size_t(rows->getBytes(2)));
        ASSERT_GE(shape.pointCount(), 2);
        const int type = rows->getInt(1);
        const bool north = shape.point(0).y > betweenWays;
        pieces[tree].push_back(std::to_string(type) + (type == 13 ? "" : north ? " way 13" : " way 11"));
    }
    lastTree = 0;
    rows.reset(db.query("SELECT TreeID, OSMID FROM StreetNamePositions ORDER BY rowid"));
    for (; rows && !rows->isEof(); rows->next(0)) {
        const std::uint32_t tree = std::uint32_t(rows->getInt64(0));
        EXPECT_LE(lastTree, tree);
        lastTree = tree;
        labels[tree].push_back("way " + std::to_string(rows->getInt(1)));
    }
    // Residential streets and footways are drawn on the finest level and the
    // three above it; the ways lie in one cell of each.
    ASSERT_EQ(pieces.size(), 4u);
    for (const auto& [tree, list] : pieces)
        EXPECT_EQ(list, (std::vector<std::string>{"10 way 11", "10 way 13", "13"})) << std::hex << tree;
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels.begin()->second, (std::vector<std::string>{"way 11", "way 13"}));
}

TEST(FeatureDbBuild, InputsBeyondTheCapsAreRefusedByName) {
    struct Case {
        const char* what;
        int nodes;
        double offside;  // metres
        std::size_t maxPieces;
        const char* message;
    };
    const char* kPieces = "Weg 4711: bis zu ihm ergeben die Linien der Daten mehr als 4000000 Stücke in den Zellen "
                          "der Karte; mehr nimmt die Merkmal-Datenbank nicht auf.";
    const Case cases[] = {
        {"one node more than a way may have", int(featuredb::kMaxWayNodes) + 1, 25.0, featuredb::kMaxShapePieces,
         "Weg 4711 hat 100001 Punkte; ein Weg darf höchstens 100000 Punkte haben."},
        {"more pieces than the cap", 20000, 25.0, 1000,
         "Weg 4711: bis zu ihm ergeben die Linien der Daten mehr als 1000 Stücke in den Zellen der Karte; mehr "
         "nimmt die Merkmal-Datenbank nicht auf."},
        // Each of its 100,000 segments crosses the box: billions of pieces
        // were they made, refused before the first.
        {"a way zigzagging across the whole box", int(featuredb::kMaxWayNodes), 7000.0, featuredb::kMaxShapePieces,
         kPieces},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const featuredb::OsmData data = zigzag(c.nodes, c.offside);
        featuredb::BuildOptions options;
        options.maxShapePieces = c.maxPieces;
        ASSERT_TRUE(featuredb::gridForData(data, options.coordSystem, options.zone, nullptr));
        test::TempDir dir;
        // The product's database of before stays as it was.
        const QString database = QString::fromStdString(dir.path()) + QStringLiteral("/Features/FeatureData.dbc");
        ASSERT_TRUE(QDir().mkpath(QFileInfo(database).absolutePath()));
        test::writeFile(database.toStdString(), "before");
        QString error;
        const long before = peakKilobytes();
        EXPECT_FALSE(featuredb::buildFeatures(data, QString::fromStdString(dir.path()), options, &error));
        // Refused before the pieces are made: the build's memory stays small.
        EXPECT_LT(double(peakKilobytes() - before) / 1024.0, 100.0);
        EXPECT_EQ(error.toStdString(), c.message);
        EXPECT_EQ(test::readFile(database.toStdString()), "before");
        EXPECT_FALSE(QFileInfo::exists(database + QStringLiteral(".tmp")));
    }
}

// Files list their nodes in id order as a rule, not always, and may repeat
// one: its last version counts, with its tags or without any.
TEST(FeatureDbBuild, NodesComeInIdOrderWithTheirLastVersion) {
    const char* kHead = "<?xml version='1.0' encoding='UTF-8'?>\n<osm version='0.6'>\n";
    const std::string cafe = "<node id='5' lat='55.6' lon='12.5000001'><tag k='amenity' v='cafe'/>"
                             "<tag k='building' v='yes'/></node>\n";
    const std::string bare5 = "<node id='5' lat='55.6' lon='12.5000002'/>\n";
    const std::string square = "<node id='7' lat='55.7' lon='12.7'><tag k='place' v='square'/>"
                               "<tag k='name' v='Torvet'/></node>\n";
    const std::string moved3 = "<node id='3' lat='55.3' lon='12.3000003'><tag k='source' v='survey'/></node>\n";
    const std::string first3 = "<node id='3' lat='55.0' lon='12.0'/>\n";
    const std::string nine = "<node id='9' lat='55.9' lon='12.9'/>\n";
    const struct {
        const char* what;
        std::string nodes;
    } cases[] = {
        {"in order, each repeat right after its node", first3 + moved3 + cafe + bare5 + square + nine},
        {"out of order", cafe + first3 + nine + square + moved3 + bare5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        const std::string path = dir.path() + "/nodes.osm";
        test::writeFile(path, kHead + c.nodes + "</osm>\n");
        featuredb::OsmData data;
        QString error;
        ASSERT_TRUE(featuredb::readOsmFile(QString::fromStdString(path), data, &error)) << error.toStdString();
        std::vector<std::int64_t> ids;
        for (const auto& [id, position] : data.nodes) ids.push_back(id);
        EXPECT_EQ(ids, (std::vector<std::int64_t>{3, 5, 7, 9}));
        // Positions as the file gives them; tags only those the build reads,
        // and only on the nodes that keep any.
        EXPECT_EQ(data.nodes.at(3).lon, 12.3000003);
        EXPECT_EQ(data.nodes.at(5).lon, 12.5000002);
        EXPECT_TRUE(data.nodes.at(3).tags.empty());
        EXPECT_TRUE(data.nodes.at(5).tags.empty());
        ASSERT_EQ(data.nodes.tagged().size(), 1u);
        EXPECT_EQ(data.nodes.tagged()[0].id, 7);
        EXPECT_EQ(data.nodes.tagged()[0].tags, (featuredb::Tags{{"name", "Torvet"}, {"place", "square"}}));
        EXPECT_EQ(data.nodes.find(4), data.nodes.end());
        EXPECT_THROW(data.nodes.at(4), std::out_of_range);
    }
}

// The node table keeps every position as it was given, in the file's units
// of 10^-7 degrees or in none (a table that meets one keeps all in doubles),
// every node's last version, the tags of the tagged ones (their values kept
// once, a long one in a block of its own), and after keepOnly the nodes kept
// and every tagged one.
TEST(FeatureDbBuild, TheNodeTableKeepsPositionsAndTagsAsGiven) {
    struct Node {
        std::int64_t id;
        double lon, lat;
        featuredb::Tags tags;
    };
    const std::string longName(3 << 20, 'x');  // beyond a block of the tag pool
    const std::vector<Node> fileUnits = {
        {9, 12.9, 55.9, {{"name", "Torvet"}, {"place", "square"}}},
        {3, 12.0, 55.0, {{"name", "Torvet"}}},
        {3, 12.3000003, -55.3000007, {{"addr:street", "Istedgade"}, {"addr:housenumber", "12"}}},
        {5, -0.0000001, 0.0, {}},
        {7, 179.9999999, -89.9999999, {{"name", longName}}},
        {4, 12.4, 55.4, {{"addr:street", "Istedgade"}, {"addr:housenumber", "12"}}},
        {4, 12.4, 55.4, {}},  // a bare version drops the tags
    };
    std::vector<Node> beyond = fileUnits;
    beyond.insert(beyond.begin() + 3, Node{6, 12.123456789012345, 55.5 + 1e-12, {{"shop", "bakery"}}});
    beyond.push_back({2, -0.0, 1.0 / 3.0, {}});
    // The last version of each id, in id order.
    auto expected = [](const std::vector<Node>& nodes) {
        std::map<std::int64_t, Node> last;
        for (const Node& n : nodes) last[n.id] = n;
        return last;
    };
    const struct {
        const char* what;
        std::vector<Node> nodes;
        bool sorted;
    } cases[] = {
        {"file units, out of order", fileUnits, false},
        {"file units, in order", {fileUnits[1], fileUnits[2], fileUnits[5], fileUnits[6], fileUnits[3], fileUnits[4], fileUnits[0]}, true},
        {"positions in no unit of a file", beyond, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        featuredb::NodeTable table;
        for (const Node& n : c.nodes) table.add(featuredb::OsmNode{n.id, n.lon, n.lat, n.tags});
        EXPECT_EQ(table.finished(), c.sorted);
        table.finish();
        const std::map<std::int64_t, Node> last = expected(c.nodes);
        ASSERT_EQ(table.size(), last.size());
        std::size_t i = 0, tagged = 0;
        for (const auto& [id, n] : last) {
            SCOPED_TRACE(id);
            const auto [tableId, position] = *(table.begin() + std::ptrdiff_t(i++));
            EXPECT_EQ(tableId, id);
            // Bit for bit: the sign of a zero too.
            EXPECT_EQ(std::signbit(position.lon), std::signbit(n.lon));
            EXPECT_EQ(position.lon, n.lon);
            EXPECT_EQ(position.lat, n.lat);
            const featuredb::OsmNode node = table.at(id);
            EXPECT_EQ(node.tags, n.tags);
            if (n.tags.empty()) continue;
            ASSERT_LT(tagged, table.tagged().size());
            EXPECT_EQ(table.tagged()[tagged].id, id);
            EXPECT_EQ(table.taggedHas(tagged, {"addr:street", "addr:housenumber"}),
                      n.tags.count("addr:street") && n.tags.count("addr:housenumber"));
            ++tagged;
        }
        EXPECT_EQ(tagged, table.tagged().size());
        // Keeping the first node and the last: the tagged ones stay too.
        std::vector<bool> keep(table.size(), false);
        keep.front() = keep.back() = true;
        table.keepOnly(keep);
        std::size_t k = 0;
        for (const auto& [id, n] : last) {
            const bool kept = k == 0 || k + 1 == last.size() || !n.tags.empty();
            ++k;
            SCOPED_TRACE(id);
            ASSERT_EQ(table.count(id), kept ? 1u : 0u);
            if (!kept) continue;
            EXPECT_EQ(table.find(id)->second.lon, n.lon);
            EXPECT_EQ(table.at(id).tags, n.tags);
        }
        EXPECT_EQ(table.tagged().size(), tagged);
    }
}

}  // namespace

namespace {

// Every file and folder below root (hidden ones too) with its bytes.
std::map<std::string, std::string> filesBelow(const std::string& root) {
    std::map<std::string, std::string> out;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        out[entry.path().string()] = entry.is_directory() ? "<dir>" : test::readFile(entry.path().string());
    return out;
}

// Files of this process beyond a size fail to grow while it lives, as on a
// full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        before_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &limit_);
        rlimit smaller = limit_;
        smaller.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &smaller);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &limit_);
        std::signal(SIGXFSZ, before_);
    }

private:
    rlimit limit_{};
    void (*before_)(int) = nullptr;
};

}  // namespace

TEST(FeatureDbBuild, AFailedBuildLeavesTheProductsFilesAsTheyWereAndNoneOfItsOwn) {
    const struct {
        const char* what;
        std::size_t maxPieces;
        rlim_t sizeLimit;  // 0: none
        const char* message;
    } cases[] = {
        {"refused", 1000, 0, "Weg 4711:"},
        {"a full disk", featuredb::kMaxShapePieces, 64 * 1024, "kann nicht"},
    };
    const featuredb::OsmData data = zigzag(20000);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        featuredb::BuildOptions options;
        options.maxShapePieces = c.maxPieces;
        ASSERT_TRUE(featuredb::gridForData(data, options.coordSystem, options.zone, nullptr));
        test::TempDir dir;
        for (const char* file : {"/Features/FeatureData.dbc", "/Features/FeatureData2.dbc", "/features/features.cfg"}) {
            ASSERT_TRUE(QDir().mkpath(QFileInfo(QString::fromStdString(dir.path() + file)).absolutePath()));
            test::writeFile(dir.path() + file, std::string("before ") + file);
        }
        const std::map<std::string, std::string> before = filesBelow(dir.path());
        QString error;
        {
            std::unique_ptr<FileSizeLimit> limit;
            if (c.sizeLimit) limit = std::make_unique<FileSizeLimit>(c.sizeLimit);
            EXPECT_FALSE(featuredb::buildFeatures(data, QString::fromStdString(dir.path()), options, &error));
        }
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.message))) << error.toStdString();
        // A file is named where it was to lie, not where it was made.
        if (c.sizeLimit) {
            EXPECT_TRUE(error.contains(QString::fromStdString(dir.path() + "/Features/"))) << error.toStdString();
        }
        EXPECT_EQ(filesBelow(dir.path()), before);
    }
}

// The product's postcode length is that of the longest postcode its data
// writes, leading zeros counted: a Danish extract's four digits stay four
// (shown as "1050", not "01050"), a German one's "01067" makes five; data
// without postcodes leaves the key out (older products without it read as
// five digits), and the scale-up's five-digit postcodes count too.
TEST(FeatureDbBuild, ThePostcodeLengthIsTheDatasOwn) {
    const struct {
        const char* what;
        std::vector<std::string> postcodes;  // one place each, "" for none
        int extraPlaces;
        int length;  // 0: no PLZLEN key
    } cases[] = {
        {"Danish, one a list", {"1050", "2100;2200", ""}, 0, 4},
        {"German, a leading zero", {"12345", "01067"}, 0, 5},
        {"a part that is no number is not counted", {"1050;DK-12345", " 2100 "}, 0, 4},
        {"none", {"", ""}, 0, 0},
        {"scaled up", {"1050"}, 10, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        featuredb::OsmData data;
        std::int64_t id = 1;
        for (const std::string& code : c.postcodes) {
            featuredb::Tags tags{{"place", "village"}, {"name", "By " + std::to_string(id)}};
            if (!code.empty()) tags["addr:postcode"] = code;
            featuredb::OsmNode node;
            node.id = id;
            node.lon = 12.5 + 0.01 * double(id);
            node.lat = 55.6;
            node.tags = std::move(tags);
            data.nodes.add(std::move(node));
            ++id;
        }
        data.nodes.finish();
        featuredb::BuildOptions options;
        options.extraPlaces = c.extraPlaces;
        options.madeUpNames = c.extraPlaces > 0;
        QString error;
        ASSERT_TRUE(featuredb::gridForData(data, options.coordSystem, options.zone, &error)) << error.toStdString();
        test::TempDir dir;
        const QString folder = QString::fromStdString(dir.path());
        ASSERT_TRUE(featuredb::buildFeatures(data, folder, options, &error)) << error.toStdString();
        const std::string config = test::readFile(dir.path() + "/features/features.cfg");
        if (c.length == 0)
            EXPECT_EQ(config.find("PLZLEN"), std::string::npos) << config;
        else
            EXPECT_NE(config.find("PLZLEN\n" + std::to_string(c.length) + "\n"), std::string::npos) << config;
        FeatureManager product(false);
        product.setDataFolder(folder);
        ASSERT_TRUE(product.readConfig());
        EXPECT_EQ(product.postcodeLength(), c.length == 0 ? 5 : c.length);
    }
}
