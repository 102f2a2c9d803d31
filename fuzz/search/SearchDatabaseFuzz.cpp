// Damaged search databases: the statements of both search engines over a
// product whose main feature database (areas, postcodes, street segments,
// POIs, street names) and place-search database (places, streets, addresses,
// house numbers, countries) come from the input. Every search of the current
// engine runs on this thread, the fast ones also through the side index
// built from the damaged tables, whose answers must be the statements' on a
// sound database; the older engine runs its searches and lookups in
// synchronous mode, the search panel's also through its area index built
// from the damaged tables, checked the same way.
//
// Input: fuzz::joinTwo(fuzz::joinTwo(features.cfg, FeatureData.dbc),
// FeatureData2.dbc). Seeded with cut copies of the generated demo town's
// databases, once as built and once with rows of wrong types, huge numbers
// and broken shape blobs.
#include "fuzz/support/Fuzz.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "UtilsLib/SQLiteConnection.h"
#include "features/Feature.h"
#include "features/FeatureManager.h"
#include "features/FeaturePOIData.h"
#include "search/SearchEngine.h"
#include "search/SearchEngineV6.h"

#ifdef GLIDORA_FUZZ_SEED_PROGRAM
#include "tools/demodata/DemoData.h"
#endif

namespace {

// One product folder serves the whole process; its three files are rewritten for each input.
QString product() { return QString::fromStdString(fuzz::scratchDir() + "/searchproduct"); }

// Returns true only when all bytes were taken. The journal beside the path goes first, since
// SQLite would otherwise replay pages of the previous input into the new database.
bool writeBytes(const QString& path, std::string_view bytes) {
    QFile::remove(path + QStringLiteral("-journal"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    return f.write(bytes.data(), qint64(bytes.size())) == qint64(bytes.size());
}

// A fixed text field ends within its size.
template <size_t N>
void checkField(const char (&field)[N]) {
    // strnlen stops at N, so a result of N means that no terminator lies inside the array.
    if (strnlen(field, N) >= N) __builtin_trap();
}

// Accepts null, which holderOf returns for a failed search. Two of the texts are measured against
// the size constants of the item type, the other two against the size of their own array.
void checkStreets(const StreetSearchResult* r) {
    if (!r) return;
    for (const auto& item : r->items) {
        if (strnlen(item.name, StreetResultItem::kNameSize) >= StreetResultItem::kNameSize) __builtin_trap();
        checkField(item.houseText);
        if (strnlen(item.placeName, StreetResultItem::kPlaceSize) >= StreetResultItem::kPlaceSize) __builtin_trap();
        checkField(item.postcodeText);
    }
}

// Returns null for a search that failed and traps when a successful one carries no holder or one
// of another type; without that test the static_cast would read foreign memory. The pointer still
// belongs to the outcome, so the outcome must outlive its use.
template <class Holder>
const Holder* holderOf(const SearchEngineV6::Outcome& o) {
    if (!o.ok) return nullptr;
    // A successful routine hands over a holder of its own type.
    if (!o.holder || o.holderType != std::type_index(typeid(Holder))) __builtin_trap();
    return static_cast<const Holder*>(o.holder.get());
}

// The answers of a fast search, field by field.
std::vector<std::string> answers(const SearchEngineV6::Outcome& o, int type) {
    std::vector<std::string> out;
    // "none" keeps a search without a holder apart from one that found no rows, which gives an
    // empty vector. Two searches that both lack a holder compare as equal.
    if (!o.holder) return {"none"};
    if (type == SearchEngineV6::FastSearchCity)
        for (const FastPlaceResult& p : *static_cast<FastPlaceResultList*>(o.holder.get()))
            out.push_back(std::to_string(p.id) + "|" + p.name + "|" + std::to_string(p.postcodes.at(0)));
    if (type == SearchEngineV6::FastSearchCityAndStreet)
        for (const FastSearchResult& p : *static_cast<FastSearchResultList*>(o.holder.get()))
            out.push_back(std::to_string(p.id) + "|" + p.name + "|" + std::to_string(p.postcode));
    if (type == SearchEngineV6::FastSearchStreet)
        for (const FastStreetResult& s : *static_cast<FastStreetResultList*>(o.holder.get()))
            out.push_back(std::to_string(s.id) + "|" + s.name);
    return out;
}

// SQLite answers integrity_check with the single text "ok" for a sound database and with
// descriptions of the damage otherwise. A failed query, an empty answer or a null text also counts
// as unsound. secondDB is the schema name of the place-search database on this connection.
bool soundSearchDatabase(FeatureManager& features) {
    std::unique_ptr<SQLDataSet> rows(features.connection()->query("PRAGMA secondDB.integrity_check"));
    return rows && !rows->isEof() && rows->getText(0) && std::string(rows->getText(0)) == "ok";
}

// The fast searches through the side index, built from the damaged tables,
// answer as their statements do wherever the database is sound.
void compareSideIndex(FeatureManager& features) {
    // Both engines read the same connection and differ only in the side index, so a difference in
    // their answers comes from the index.
    SearchEngineV6 indexed(&features), plain(&features);
    plain.setSideIndexEnabled(false);
    // The index is built before the soundness test on purpose: building must also survive damaged
    // tables, while the answers are compared only on sound ones.
    indexed.ensureSideIndex();
    if (!soundSearchDatabase(features)) return;
    SearchRequestV6 r;
    // The texts cover a bare letter, a longer prefix, digits with and without a name, two words, a
    // non-ASCII letter in UTF-8, no text and a quote, which would end an SQL string if it were
    // pasted in unescaped.
    for (const char* text : {"g", "glid", "12345 g", "1", "g s", "\xC3\x9C" "b", "", "o'"}) {
        r.text = QString::fromUtf8(text);
        // The vectors are compared element by element, so the same rows in another order also
        // trap.
        if (answers(indexed.doFastSearchCity(r), SearchEngineV6::FastSearchCity) !=
                answers(plain.doFastSearchCity(r), SearchEngineV6::FastSearchCity) ||
            answers(indexed.doFastSearchCityAndStreet(r), SearchEngineV6::FastSearchCityAndStreet) !=
                answers(plain.doFastSearchCityAndStreet(r), SearchEngineV6::FastSearchCityAndStreet) ||
            answers(indexed.doFastSearchStreet(r), SearchEngineV6::FastSearchStreet) !=
                answers(plain.doFastSearchStreet(r), SearchEngineV6::FastSearchStreet))
            __builtin_trap();
    }
}

void runCurrentEngine(FeatureManager& features) {
    // SQLite keeps such registrations per connection, and each input opens its own, so both calls
    // are repeated here ahead of the first search.
    search::registerLatin1Lower(features.connection());
    search::registerCellTest(features.connection());
    compareSideIndex(features);
    SearchEngineV6 engine(&features);
    SearchRequestV6 r;
    // One cell of the default level at the root's corner: a small area.
    const BBox2D root = features.bbox();
    // The cell that contains the minimum corner of the root box becomes the search area; the loops
    // below switch its use on and off through restrict.
    r.area = features.cellBox(features.treeIdAt(root.min.x, root.min.y, features.defaultLevel()));
    for (const char* text : {"glid", "1234 glidorf", "12346", "g s",
                             "\xC3\xBC"
                             "b"}) {
        r.text = QString::fromUtf8(text);
        // Each text is searched first without and then with the area. The loop ends with restrict
        // true, and that value stays in force for the street searches and the first POI search
        // below.
        for (bool restrict : {false, true}) {
            r.restrict = restrict;
            const SearchEngineV6::Outcome fast = engine.doFastSearchCity(r);
            // A fast city search gives one postcode per row, and answers() relies on this when it
            // reads element 0.
            if (const auto* list = holderOf<FastPlaceResultList>(fast))
                for (const FastPlaceResult& p : *list)
                    if (p.postcodes.size() != 1) __builtin_trap();
            // The returned pointer is dropped; holderOf is called for its check of the holder's
            // type.
            holderOf<FastSearchResultList>(engine.doFastSearchCityAndStreet(r));
            holderOf<SearchResultListV6>(engine.doSearchCity(r));
        }
    }
    for (const char* street : {"haupt", "hauptstr 3",
                               "m\xC3\xBC"
                               "llerweg 7",
                               ""}) {
        // The same street text is used twice: alone in text for the plain street searches, then in
        // text2 with the place "glidorf" in text. Since text is overwritten in between, it has to
        // be set again in each round.
        r.text = QString::fromUtf8(street);
        holderOf<FastStreetResultList>(engine.doFastSearchStreet(r));
        const SearchEngineV6::Outcome plain = engine.doSearchStreet(r);
        checkStreets(holderOf<StreetSearchResult>(plain));
        r.text = QStringLiteral("glidorf");
        r.text2 = QString::fromUtf8(street);
        const SearchEngineV6::Outcome inPlaces = engine.doSearchStreetInCity(r);
        checkStreets(holderOf<StreetSearchResult>(inPlaces));
    }
    r.text2 = QString();
    // The list mixes numbers with "x", so the search also meets an entry that is not a number. The
    // text is still "glidorf" from the last street round.
    r.text3 = QStringLiteral("101,202,x,301");
    holderOf<PlaceSearchResult>(engine.doSearchPOI(r));
    // The second POI search adds a text in text2 and drops the area, but keeps the list and the
    // place text.
    r.text2 = QStringLiteral("zum");
    r.restrict = false;
    holderOf<PlaceSearchResult>(engine.doSearchPOI(r));
}

// The older engine is asked in two steps: a call with the text starts the search, and a second
// call with null text and an output pointer collects the result under the same id. The parameters
// go to the engine and are not deleted here, while the result belongs to the caller.
std::vector<std::string> placeRows(SearchEngine& e, const char* text, int kind) {
    int id = 0;
    auto* p = new SearchParameters;
    p->kind = kind;
    e.searchPlace(id, text, p, nullptr, nullptr);
    PlaceSearchResult* out = nullptr;
    // As in answers(), a search without a result must not look like one that found nothing.
    if (!e.searchPlace(id, nullptr, nullptr, &out, nullptr) || !out) return {"none"};
    std::unique_ptr<PlaceSearchResult> r(out);
    std::vector<std::string> rows;
    for (const auto& m : r->items)
        rows.push_back(std::to_string(m.id) + "|" + m.nameText().toStdString() + "|" + std::to_string(m.typeCode) + "|" +
                       m.postcodeText().toStdString() + "|" + std::to_string(m.x) + "|" + std::to_string(m.y));
    return rows;
}

// Works in the same two steps as placeRows, with an empty place text, so that the street name and
// number alone decide the answer.
std::vector<std::string> streetRows(SearchEngine& e, const char* street, const char* number) {
    int id = 0;
    e.searchStreet(id, "", street, number, nullptr, nullptr, nullptr);
    StreetSearchResult* out = nullptr;
    if (!e.searchStreet(id, nullptr, nullptr, nullptr, nullptr, &out, nullptr) || !out) return {"none"};
    std::unique_ptr<StreetSearchResult> r(out);
    // The terminators are checked before the rows are built, because joining the fields to strings
    // reads each of them up to its terminator.
    checkStreets(r.get());
    std::vector<std::string> rows;
    for (const auto& i : r->items)
        rows.push_back(std::to_string(i.id) + "|" + i.name + "|" + i.houseText + "|" + i.placeName + "|" +
                       i.postcodeText + "|" + std::to_string(i.x) + "|" + std::to_string(i.y));
    return rows;
}

// The search panel's searches through the area index, built from the
// damaged tables, answer as their statements do wherever the database is
// sound.
void compareAreaIndex(FeatureManager& features) {
    SearchEngine indexed(&features), plain(&features);
    // Synchronous mode is set before any search, so the collecting call right after the start
    // finds the search finished.
    indexed.reset(true);
    plain.reset(true);
    plain.setSideIndexEnabled(false);
    // Built ahead of the integrity check, so that unsound tables go through the index builder as
    // well.
    indexed.ensureSideIndex();
    // Only the main database is checked: a damaged second file does not stop this comparison.
    std::unique_ptr<SQLDataSet> check(features.connection()->query("PRAGMA main.integrity_check"));
    if (!check || check->isEof() || !check->getText(0) || std::string(check->getText(0)) != "ok") return;
    // These texts are Latin-1, unlike the UTF-8 given to the current engine. "%" here and "_"
    // below are LIKE wildcards, for which the index has to give the same rows as the statements.
    for (const char* text : {"g", "Glid", "1", "12345", "\xDC" "b", "%"})
        for (int kind : {0, 1})
            if (placeRows(indexed, text, kind) != placeRows(plain, text, kind)) __builtin_trap();
    for (const char* street : {"m", "M\xFC" "llerweg", "h", "_"})
        for (const char* number : {"", "7"})
            if (streetRows(indexed, street, number) != streetRows(plain, street, number)) __builtin_trap();
}

// Runs the index comparison with engines of its own, then takes a fresh engine through place,
// street and detail lookups. Results are deleted here, as the engine hands them over.
void runOlderEngine(FeatureManager& features) {
    compareAreaIndex(features);
    SearchEngine engine(&features);
    engine.open();
    engine.reset(true);
    int id = 0;
    for (int kind : {0, 1, 2}) {
        // A new parameter object is needed for each search, since the engine is given the pointer
        // and this function does not free it.
        auto* p = new SearchParameters;
        p->kind = kind;
        p->subtypes = {101, 202};
        // Kind 2 is searched without text, so its subtypes have to select the rows; the other
        // kinds get "Glid" as well.
        engine.searchPlace(id, kind == 2 ? "" : "Glid", p, nullptr, nullptr);
        // Starting from null keeps the delete harmless when the call succeeds without setting a
        // result.
        PlaceSearchResult* places = nullptr;
        if (engine.searchPlace(id, nullptr, nullptr, &places, nullptr)) delete places;
    }
    // A postcode search without a parameter object, which the engine has to accept.
    engine.searchPlace(id, "12345", nullptr, nullptr, nullptr);
    PlaceSearchResult* places = nullptr;
    if (engine.searchPlace(id, nullptr, nullptr, &places, nullptr)) delete places;
    for (const char* number : {"7", "", "12"}) {
        engine.searchStreet(id, "Glidorf", "M\xFCllerweg", number, nullptr, nullptr, nullptr);
        StreetSearchResult* streets = nullptr;
        if (engine.searchStreet(id, nullptr, nullptr, nullptr, nullptr, &streets, nullptr)) {
            checkStreets(streets);
            delete streets;
        }
    }
    // A postcode in place of the place name, with neither street nor number.
    engine.searchStreet(id, "12345", "", "", nullptr, nullptr, nullptr);
    StreetSearchResult* streets = nullptr;
    if (engine.searchStreet(id, nullptr, nullptr, nullptr, nullptr, &streets, nullptr)) delete streets;
    // The feature numbers are tried as a POI and as a street alike, whatever the damaged tables
    // hold under them. A lookup that succeeds leaves an object to be deleted here.
    for (int feature : {1, 2, 3}) {
        FeaturePOIData* poi = nullptr;
        if (engine.poiDetails(id, feature, poi)) delete poi;
        FeatureSimpleStreetData* street = nullptr;
        if (engine.streetDetails(id, feature, street)) delete street;
    }
    engine.close();
}

#ifdef GLIDORA_FUZZ_SEED_PROGRAM

// The tables the searches read; the others are left out of the seeds.
const char* const kMainTables[] = {"FeaturePOI", "AdminBndy", "PLZ", "FeatureStreet", "StreetNames"};

// A copy of a database cut to the first rows of its tables (the main
// database to the search tables), optionally damaged, in small pages.
bool cutCopy(const QString& from, const std::string& to, bool main, int rows, const char* damage) {
    // QFile::copy refuses to overwrite, so an older copy has to go first.
    QFile::remove(QString::fromStdString(to));
    if (!QFile::copy(from, QString::fromStdString(to))) return false;
    // The copy inherits the permissions of its source; if that is read-only, SQLite could not
    // change the rows.
    QFile(QString::fromStdString(to)).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    SQLiteConnection db;
    db.setPath(to.c_str());
    if (!db.open()) return false;
    std::vector<std::string> tables;
    {
        // The names are collected first and the query is closed at the end of this block, because
        // SQLite refuses to drop a table while a SELECT is still open on the connection.
        std::unique_ptr<SQLDataSet> r(db.query("SELECT name FROM sqlite_master WHERE type = 'table'"));
        for (; r && !r->isEof(); r->next(0))
            if (const char* name = r->getText(0)) tables.emplace_back(name);
    }
    for (const std::string& t : tables) {
        // In the second database every table is kept and only shortened; in the main one a table
        // must be listed in kMainTables or it is dropped.
        bool keep = !main;
        for (const char* k : kMainTables) keep = keep || t == k;
        // With rows = 24, a table with rowids 1 to 100 keeps 1 to 24, and one with fewer rows
        // stays whole.
        const std::string sql = keep ? "DELETE FROM \"" + t + "\" WHERE rowid NOT IN (SELECT rowid FROM \"" +
                                           t + "\" ORDER BY rowid LIMIT " + std::to_string(rows) + ")"
                                     : "DROP TABLE \"" + t + "\"";
        // The result is ignored, so an internal table that SQLite will not drop or change does not
        // stop the copy.
        db.execute(sql.c_str());
    }
    // Runs after the cut, so the damage touches only rows that reach the seed.
    if (damage) db.execute(damage);
    // A new page size takes effect in an existing database only when VACUUM rebuilds it, hence the
    // order. The rebuild also gives back the pages of the deleted rows, which keeps the seed
    // small.
    const bool packed = db.execute("PRAGMA page_size = 512") && db.execute("VACUUM");
    db.close();
    return packed;
}

#endif

}  // namespace

// Seeds are made only in the seed program, which has the demo data writer; elsewhere the function
// adds none.
GLIDORA_FUZZ_SEEDS(seeds) {
#ifdef GLIDORA_FUZZ_SEED_PROGRAM
    const QString town = QString::fromStdString(seeds.scratch("searchtown"));
    demo::Options options;
    options.size = 64;
    QString error;
    if (!demo::writeFeatureFiles(town, options, &error)) return;
    const std::string cfg = fuzz::readFile((town + QStringLiteral("/features/features.cfg")).toStdString());
    const QString main = town + QStringLiteral("/Features/FeatureData.dbc");
    const QString second = town + QStringLiteral("/Features/FeatureData2.dbc");
    // A null damage text means an undamaged copy. The damage relies on SQLite's loose typing,
    // which stores a text such as 'abc' in a number column as it is; odd and even IDs get
    // different values, so one seed holds several kinds of broken rows.
    struct Variant {
        const char* name;
        const char* mainDamage;
        const char* secondDamage;
    } variants[] = {
        {"town", nullptr, nullptr},
        {"damaged",
         "UPDATE FeatureStreet SET VecData = X'00000000FFFFFF7F0000', LeftStartNumber = 'abc', "
         "RightEndNumber = 2147483647 WHERE ID % 2 = 1; UPDATE FeatureStreet SET VecData = X'01' WHERE ID % "
         "2 = 0; "
         "UPDATE PLZ SET X = 'x', PLZ = 99999999999; UPDATE FeaturePOI SET AREA_ID = 'z', Name = NULL;",
         "UPDATE Ortsnamen SET Lat = 'x', PLZ = NULL, HCount = 9e18, Zusatz = X'FF00FF'; "
         "UPDATE Strassen SET Name = NULL WHERE ID % 2 = 0; UPDATE LCAdressen SET HNrID = 'x', Lat = 1e300; "
         "UPDATE Hausnummern SET Hausnummer = -99999999999, Hausnummerzusatz = X'00';"},
    };
    for (const Variant& v : variants) {
        const std::string a = seeds.scratch(std::string(v.name) + "-main.dbc");
        const std::string b = seeds.scratch(std::string(v.name) + "-second.dbc");
        // If either copy fails, this variant is left out and the loop goes on with the next.
        if (!cutCopy(main, a, true, 24, v.mainDamage) || !cutCopy(second, b, false, 24, v.secondDamage))
            continue;
        // The nesting must mirror the two splits in the target: the configuration and the main
        // database form the first part, the second database the other.
        seeds.add(std::string(v.name) + ".bin",
                  fuzz::joinTwo(fuzz::joinTwo(cfg, fuzz::readFile(a)), fuzz::readFile(b)));
    }
#else
    (void)seeds;
#endif
}

GLIDORA_FUZZ_TARGET(data, size) {
    // The parts are views into the input, not copies. Short input is not refused: with 3 bytes the
    // first part is empty, so the configuration and main database are written empty and the 3
    // bytes become the second database.
    const fuzz::TwoParts outer = fuzz::splitTwo(data, size);
    const fuzz::TwoParts inner =
        fuzz::splitTwo(reinterpret_cast<const uint8_t*>(outer.first.data()), outer.first.size());
    // The two folder names differ only in case, and on a case-sensitive file system both are
    // needed.
    QDir().mkpath(product() + QStringLiteral("/features"));
    QDir().mkpath(product() + QStringLiteral("/Features"));
    if (!writeBytes(product() + QStringLiteral("/features/features.cfg"), inner.first) ||
        !writeBytes(product() + QStringLiteral("/Features/FeatureData.dbc"), inner.second) ||
        !writeBytes(product() + QStringLiteral("/Features/FeatureData2.dbc"), outer.second))
        return;
    FeatureManager features(false);
    features.setDataFolder(product());
    // Without a readable configuration and an open database there is nothing to search, so such
    // input ends here.
    if (!features.readConfig() || !features.openDatabase()) return;
    runCurrentEngine(features);
    runOlderEngine(features);
    // The engines were local to the two functions above and are gone by now, so none still points
    // to the connection. Closing also frees the files for the next input.
    features.closeDatabase();
}
