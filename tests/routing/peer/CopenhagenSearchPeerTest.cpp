// The fast street search on a real extract (central Copenhagen in
// ../shared/data/osm; Data (c) OpenStreetMap contributors, ODbL 1.0)
// against SQLite's FTS5: prefixes of 1 to 6 letters of the first words of
// its street names give the names of an FTS5 prefix query on the first
// word, in name order and up to the engine's row limit. Skipped when the
// extract is missing.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QString>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <random>
#include <set>

#include "UtilsLib/SQLiteConnection.h"
#include "features/FeatureManager.h"
#include "search/SearchEngineV6.h"
#include "tests/support/CopenhagenExtract.h"
#include "tests/support/TestData.h"
#include "tools/featuredb/FeatureDbBuilder.h"

namespace {

QCoreApplication* application() {
    if (!QCoreApplication::instance()) {
        static int argc = 1;
        static char name[] = "test_routing_peer";
        static char* argv[] = {name, nullptr};
        new QCoreApplication(argc, argv);
    }
    return QCoreApplication::instance();
}

// Collects the ids of the finished requests.
class Receiver : public QObject {
public:
    std::set<int> done;
    bool event(QEvent* e) override {
        if (e->type() != SearchEngineEventV6::EventType) return QObject::event(e);
        done.insert(static_cast<SearchEngineEventV6*>(e)->requestId());
        return true;
    }
};

}  // namespace

TEST(CopenhagenSearchPeer, StreetPrefixesAgreeWithFts5) {
    if (!QFile::exists(test::copenhagenExtract()))
        GTEST_SKIP() << "no extract at " << test::copenhagenExtract().toStdString();
    application();
    test::TempDir dir;
    const QString folder = QString::fromStdString(dir.path());
    {
        featuredb::OsmData data;
        featuredb::BuildOptions options;
        QString error;
        ASSERT_TRUE(featuredb::readOsmFile(test::copenhagenExtract(), data, &error) &&
                    featuredb::gridForData(data, options.coordSystem, options.zone, &error) &&
                    featuredb::buildFeatures(data, folder, options, &error))
            << error.toStdString();
    }

    // The oracle: the names in UTF-8 in an FTS5 table of their own.
    SQLiteConnection fts;
    fts.setPath(dir.file("fts.db").c_str());
    ASSERT_TRUE(fts.open());
    ASSERT_TRUE(
        fts.execute("CREATE VIRTUAL TABLE f USING fts5(name, tokenize='unicode61 remove_diacritics 0')"));
    ASSERT_TRUE(
        fts.execute(("ATTACH DATABASE '" + dir.path() + "/Features/FeatureData2.dbc' AS search").c_str()));
    std::vector<QString> names;
    {
        std::unique_ptr<SQLDataSet> rows(fts.query("SELECT Name FROM search.Strassen"));
        for (; rows && !rows->isEof(); rows->next(0)) names.push_back(QString::fromLatin1(rows->getText(0)));
    }
    ASSERT_GT(names.size(), 500u);
    std::unique_ptr<SQLPreparedCommand> insert(fts.prepare("INSERT INTO f VALUES (?)"));
    fts.execute("BEGIN");
    for (const QString& n : names) {
        insert->reset();
        insert->bindText(0, n.toUtf8().constData());
        ASSERT_TRUE(insert->execute());
    }
    fts.execute("COMMIT");
    insert.reset();

    // Prefixes of the first words of names drawn with a fixed seed.
    std::set<QString> prefixes;
    std::mt19937 random(17103);
    while (prefixes.size() < 90) {
        const QString& name = names[random() % names.size()];
        int word = 0;
        while (word < name.size() && name[word].isLetterOrNumber()) ++word;
        // A leading number would be read as a house number.
        if (word > 0 && name[0].isLetter())
            for (int n = 1; n <= std::min(6, word); ++n) prefixes.insert(name.left(n).toLower());
    }

    FeatureManager features(false);
    features.setDataFolder(folder);
    ASSERT_TRUE(features.readConfig());
    ASSERT_TRUE(features.openDatabase());
    ASSERT_TRUE(features.hasSecondSchema());
    auto engine = std::make_unique<SearchEngineV6>(&features);
    engine->start();
    Receiver receiver;
    std::unique_ptr<SQLPreparedCommand> match(
        fts.prepare("SELECT name FROM f WHERE f MATCH ? ORDER BY name LIMIT 51"));
    int compared = 0;
    for (const QString& prefix : prefixes) {
        unsigned id = 0;
        FastStreetResultList* out = nullptr;
        EXPECT_FALSE(engine->fastSearchStreet(&id, prefix, -1, &out, &receiver));
        QElapsedTimer t;
        t.start();
        while (!receiver.done.count(int(id)) && t.elapsed() < 120000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        ASSERT_TRUE(engine->fastSearchStreet(&id, prefix, -1, &out, &receiver)) << prefix.toStdString();
        std::unique_ptr<FastStreetResultList> found(out);
        std::vector<std::string> ours;
        for (const FastStreetResult& s : *found) ours.push_back(s.name);

        match->reset();
        match->bindText(0, (QStringLiteral("^\"") + prefix + QStringLiteral("\"*")).toUtf8().constData());
        std::vector<std::string> expected;
        std::unique_ptr<SQLDataSet> rows(match->executeQuery());
        for (; rows && !rows->isEof(); rows->next(0))
            expected.push_back(QString::fromUtf8(rows->getText(0)).toLatin1().toStdString());
        rows.reset();
        EXPECT_EQ(ours, expected) << prefix.toStdString();
        compared += !expected.empty();
    }
    EXPECT_EQ(compared, int(prefixes.size()));
    match.reset();
    fts.close();
    engine.reset();
    features.closeDatabase();
}
