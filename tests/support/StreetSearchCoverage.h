#pragma once
// Whether the search panel finds every street of an OpenStreetMap data set
// by its name and by a prefix: the panel's street search as its window
// starts it (SearchEngineV6::searchStreet queued to the worker, answered by
// its event, collected by a second call), over a product built from the
// data. The names come from the data itself (named street ways and the
// streets of addresses); the oracle of the prefixes is an FTS5 prefix query
// on the first word over the same names. Header only: a test program that
// includes it links search and featuredb.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QObject>
#include <QString>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "UtilsLib/SQLiteConnection.h"
#include "features/FeatureManager.h"
#include "search/SearchEngineV6.h"
#include "search/SearchRecords.h"
#include "tools/featuredb/FeatureDbBuilder.h"

namespace test {

// Collects the ids of the finished requests of a V6 engine.
class SearchV6Receiver : public QObject {
public:
    std::set<int> done;
    bool event(QEvent* e) override {
        if (e->type() != SearchEngineEventV6::EventType) return QObject::event(e);
        done.insert(static_cast<SearchEngineEventV6*>(e)->requestId());
        return true;
    }
    // Runs the event loop until the request's event came (false: none came
    // in two minutes, the engine hangs).
    bool waitFor(unsigned id) {
        QElapsedTimer t;
        t.start();
        while (!done.count(int(id)) && t.elapsed() < 120000)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
        return done.count(int(id)) != 0;
    }
};

// One street search of the panel, as its window runs it.
inline std::unique_ptr<StreetSearchResult> panelStreetSearch(SearchEngineV6& engine, SearchV6Receiver& receiver,
                                                             const QString& street) {
    unsigned id = 0;
    engine.searchStreet(&id, street, -1, false, BBox2D(), nullptr, &receiver);
    if (id == 0 || !receiver.waitFor(id)) return nullptr;
    StreetSearchResult* out = nullptr;
    if (!engine.searchStreet(&id, QString(), -1, false, BBox2D(), &out, nullptr)) return nullptr;
    return std::unique_ptr<StreetSearchResult>(out);
}

// The street names of the data (UTF-8, without blanks around them or
// doubled inside): of the named street ways and of the addresses.
inline std::set<std::string> streetNamesOf(const featuredb::OsmData& data) {
    std::set<std::string> names;
    for (const featuredb::OsmWay& w : data.ways) {
        const auto name = w.tags.find("name");
        if (featuredb::streetTypeOf(w.tags) && name != w.tags.end() && !name->second.empty())
            names.insert(QString::fromStdString(name->second).simplified().toStdString());
    }
    for (const featuredb::OsmNode& n : data.nodes.tagged()) {
        const auto street = n.tags.find("addr:street"), house = n.tags.find("addr:housenumber");
        if (street != n.tags.end() && house != n.tags.end() && !street->second.empty() &&
            !house->second.empty() && house->second[0] >= '0' && house->second[0] <= '9')
            names.insert(QString::fromStdString(street->second).simplified().toStdString());
    }
    names.erase(std::string());
    return names;
}

struct StreetCoverage {
    int streets = 0;
    int found = 0;              // by the exact name, each row with its place
    int foundByPrefix = 0;      // of the others, by the words before a number
    std::vector<std::string> missed;  // "name: reason"
    int prefixes = 0;           // prefixes compared with the oracle
    std::vector<std::string> prefixMismatches;
    std::string error;
};

// Why the panel cannot find a street by its name the way it is typed; ""
// where it should (a name that ends in a number too: the whole name is
// tried as a street's before the number is read as the house).
inline std::string unsearchableBecause(const QString& name) {
    if (QString::fromLatin1(name.toLatin1()) != name) return "a letter beyond Latin-1";
    return {};
}

// Runs the panel's street search for every street name of the data in the
// product folder, and for prefixes of the first words of `prefixCount`
// names (fixed seed) against FTS5 in `ftsFile`.
inline StreetCoverage streetCoverage(const featuredb::OsmData& data, const QString& folder,
                                     const std::string& ftsFile, std::size_t prefixCount) {
    StreetCoverage c;
    const std::set<std::string> names = streetNamesOf(data);
    c.streets = int(names.size());
    FeatureManager features(false);
    features.setDataFolder(folder);
    if (!features.readConfig() || !features.openDatabase() || !features.hasSecondSchema()) {
        c.error = "the product does not open";
        return c;
    }
    {
        SearchEngineV6 engine(&features);
        engine.start();
        SearchV6Receiver receiver;
        for (const std::string& utf8 : names) {
            const QString name = QString::fromStdString(utf8);
            const std::unique_ptr<StreetSearchResult> r = panelStreetSearch(engine, receiver, name);
            const std::string latin1 = name.toLatin1().toStdString();
            bool named = false, placed = true;
            for (const StreetResultItem& item : r ? r->items : std::vector<StreetResultItem>())
                if (latin1 == item.name) {
                    named = true;
                    placed = placed && *item.placeName;
                }
            if (named && placed) {
                ++c.found;
                continue;
            }
            const std::string why = unsearchableBecause(name);
            // A name that ends in a number is still found by the words
            // before it.
            QString words;
            int number = -1;
            if (SearchEngineV6::parseStreetText(name.simplified(), words, number) && !words.isEmpty()) {
                const std::unique_ptr<StreetSearchResult> before = panelStreetSearch(engine, receiver, words);
                if (before && std::any_of(before->items.begin(), before->items.end(), [&](const StreetResultItem& i) {
                        return latin1 == i.name && *i.placeName;
                    }))
                    ++c.foundByPrefix;
            }
            c.missed.push_back(utf8 + ": " + (!why.empty() ? why : !r ? "no answer" : named ? "a row without place" : "no row"));
        }

        // The oracle: the same names in an FTS5 table.
        SQLiteConnection fts;
        fts.setPath(ftsFile.c_str());
        if (!fts.open() ||
            !fts.execute("CREATE VIRTUAL TABLE f USING fts5(name, tokenize='unicode61 remove_diacritics 0')")) {
            c.error = "no FTS5 table";
            return c;
        }
        std::unique_ptr<SQLPreparedCommand> insert(fts.prepare("INSERT INTO f VALUES (?)"));
        fts.execute("BEGIN");
        for (const std::string& n : names) {
            insert->reset();
            insert->bindText(0, n.c_str());
            insert->execute();
        }
        fts.execute("COMMIT");
        insert.reset();
        std::vector<std::string> all(names.begin(), names.end());
        std::mt19937 random(101);
        std::set<QString> prefixes;
        for (std::size_t i = 0; i < prefixCount * 4 && prefixes.size() < prefixCount; ++i) {
            const QString name = QString::fromStdString(all[random() % all.size()]);
            int word = 0;
            while (word < name.size() && name[word].isLetter()) ++word;
            // Only names of Latin-1 letters can be typed into the Latin-1 search.
            if (word > 0 && QString::fromLatin1(name.left(word).toLatin1()) == name.left(word))
                prefixes.insert(name.left(std::min(word, 1 + int(random() % 4))).toLower());
        }
        std::unique_ptr<SQLPreparedCommand> match(fts.prepare("SELECT DISTINCT name FROM f WHERE f MATCH ?"));
        for (const QString& prefix : prefixes) {
            const std::unique_ptr<StreetSearchResult> r = panelStreetSearch(engine, receiver, prefix);
            std::set<std::string> ours, expected;
            if (r)
                for (const StreetResultItem& item : r->items) ours.insert(item.name);
            match->reset();
            match->bindText(0, (QStringLiteral("^\"") + prefix + QStringLiteral("\"*")).toUtf8().constData());
            std::unique_ptr<SQLDataSet> rows(match->executeQuery());
            for (; rows && !rows->isEof(); rows->next(0)) {
                const QString n = QString::fromUtf8(rows->getText(0));
                // The panel reads Latin-1: names beyond it are not typed.
                if (QString::fromLatin1(n.toLatin1()) == n) expected.insert(n.toLatin1().toStdString());
            }
            ++c.prefixes;
            if (ours != expected)
                c.prefixMismatches.push_back(prefix.toStdString() + ": " + std::to_string(ours.size()) + " names, " +
                                             std::to_string(expected.size()) + " by FTS5");
        }
        match.reset();
        fts.close();
        engine.stop();
    }
    features.closeDatabase();
    return c;
}

}  // namespace test
