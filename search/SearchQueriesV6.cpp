// The statement routines of SearchEngineV6, one per request type, run on the
// worker thread. Search words are only ever bound as parameters; numbers the
// engine makes itself (lengths, postcode bounds, id lists parsed to
// integers) are written as decimals.
//
// Prefix test: the column, lower-cased by the connection's Latin-1 function
// "glidora_lower", compared byte-wise over the length of the word, which is
// lower-cased as Unicode and then converted to Latin-1.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRegularExpression>

#include <cstdio>
#include <limits>
#include <map>
#include <unordered_set>

#include "coords/CoordManager.h"
#include "features/FeatureLog.h"
#include "features/FeatureManager.h"
#include "search/SearchEngineV6.h"
#include "UtilsLib/SQLiteConnection.h"

namespace {

std::atomic<bool> diagnostics{false};

void say(const std::string& text) {
    if (diagnostics.load()) features::log(text);
}

template <class Holder>
void deleteHolder(void* p) {
    delete static_cast<Holder*>(p);
}

template <class Holder>
SearchEngineV6::Outcome made(std::unique_ptr<Holder> holder, bool ok, bool tell) {
    SearchEngineV6::Outcome o;
    o.ok = ok;
    o.tell = tell;
    if (ok) {
        o.holder = SearchEngineV6::HolderPtr(holder.release(), &deleteHolder<Holder>);
        o.holderType = std::type_index(typeid(Holder));
    }
    return o;
}

// A statement text with its bound words, in parameter order.
struct Sql {
    std::string text;
    std::vector<QByteArray> words;

    // The prefix test of a column expression against a word; "1" for an
    // empty word (it matches every row).
    std::string prefix(const std::string& column, const QString& word) {
        const QByteArray bytes = word.toLower().toLatin1();
        if (bytes.isEmpty()) return "1";
        words.push_back(bytes);
        return "substr(CAST(glidora_lower(" + column + ") AS BLOB),1," + std::to_string(bytes.size()) + ")=?";
    }
};

std::string joinAnd(const std::vector<std::string>& conditions) {
    std::string out;
    for (const std::string& c : conditions) out += (out.empty() ? "" : " AND ") + c;
    return out;
}

QString cleaned(QString name) {
    name.replace(QLatin1Char('/'), QLatin1Char(' '));
    name.replace(QLatin1Char(','), QLatin1Char(' '));
    return name.simplified();
}

// The place-name condition of a cleaned name; a is the table alias with its
// dot (or empty).
std::string placeCondition(Sql& q, const QString& c, bool withDistrict, const std::string& a) {
    const int blank = int(c.indexOf(QLatin1Char(' ')));
    if (blank >= 0) {
        const std::string first = q.prefix(a + "Ortsname", c.left(blank));
        const std::string rest = q.prefix(a + "Ortsteil", c.mid(blank + 1));
        const std::string whole = q.prefix(a + "Ortsname", c);
        return "((" + first + " AND " + rest + ") OR " + whole + ")";
    }
    const std::string name = q.prefix(a + "Ortsname", c);
    if (!withDistrict) return name;
    const std::string district = q.prefix(a + "Ortsteil", c);
    return "(" + name + " OR " + district + ")";
}

std::string text(SQLDataSet* rows, int column) {
    const char* t = rows->getText(column);
    return t ? std::string(t) : std::string();
}

std::string placeName(const std::string& name, const std::string& country, const std::string& district,
                      const std::string& addition) {
    std::string out = name;
    if (!country.empty()) out += " (" + country + ")";
    if (!district.empty()) out += " " + district;
    if (!addition.empty()) out += " " + addition;
    return out;
}

// Which rows of Ortsnamen a fast place statement asks for: the place-name
// condition of the cleaned name (with the district alternative, or the
// district alone) and the postcode condition.
struct PlaceAsk {
    enum How { Name, NameOrDistrict, DistrictOnly };
    QString c;
    How how = Name;
    bool hasPostcode = false;
    int from = 0, to = 0;
};

// The ranks of the side index's places that the statement finds, at most
// limit, in the statement's order: by weight, or by rowid when byRowid.
std::vector<std::uint32_t> placeRanks(const search::PrefixTable& t, const PlaceAsk& a, size_t limit,
                                      bool byRowid) {
    using search::SideIndex;
    // The words as the prefix test binds them.
    auto word = [](const QString& w) { return w.toLower().toLatin1(); };
    auto view = [](const QByteArray& b) { return std::string_view(b.constData(), size_t(b.size())); };
    auto postcode = [&](std::uint32_t r) { return !a.hasPostcode || t.numberBetween(r, a.from, a.to); };
    auto byRank = [](std::uint32_t r) { return std::int64_t(r); };
    auto byId = [&](std::uint32_t r) { return t.rowid(r); };
    auto pick = [&](std::vector<std::uint32_t> candidates, auto test) {
        return byRowid ? search::firstOf(std::move(candidates), limit, test, byId)
                       : search::firstOf(std::move(candidates), limit, test, byRank);
    };
    std::vector<std::uint32_t> candidates;
    auto take = [&](std::pair<const std::uint32_t*, const std::uint32_t*> run) {
        candidates.insert(candidates.end(), run.first, run.second);
    };
    auto unique = [&] {
        std::sort(candidates.begin(), candidates.end());
        candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    };
    if (a.c.isEmpty()) {
        // The postcode alone: a walk in the statement's order.
        if (!byRowid) {
            std::vector<std::uint32_t> out;
            for (std::uint32_t r = 0; r < t.size() && out.size() < limit; ++r)
                if (postcode(r)) out.push_back(r);
            return out;
        }
        candidates.resize(t.size());
        for (std::uint32_t r = 0; r < t.size(); ++r) candidates[r] = r;
        return pick(std::move(candidates), postcode);
    }
    const QByteArray whole = word(a.c);
    if (a.how == PlaceAsk::DistrictOnly) {
        take(t.withPrefix(SideIndex::District, view(whole)));
        return pick(std::move(candidates), postcode);
    }
    const int blank = int(a.c.indexOf(QLatin1Char(' ')));
    if (blank >= 0) {
        const QByteArray first = word(a.c.left(blank)), rest = word(a.c.mid(blank + 1));
        take(t.withPrefix(SideIndex::PlaceName, view(first)));
        if (!whole.startsWith(first)) {
            take(t.withPrefix(SideIndex::PlaceName, view(whole)));
            unique();
        }
        return pick(std::move(candidates), [&](std::uint32_t r) {
            return postcode(r) && ((t.startsWith(SideIndex::PlaceName, r, view(first)) &&
                                    t.startsWith(SideIndex::District, r, view(rest))) ||
                                   t.startsWith(SideIndex::PlaceName, r, view(whole)));
        });
    }
    take(t.withPrefix(SideIndex::PlaceName, view(whole)));
    if (a.how == PlaceAsk::NameOrDistrict) {
        take(t.withPrefix(SideIndex::District, view(whole)));
        unique();
    }
    return pick(std::move(candidates), postcode);
}

// Reads the rows of the ranks, in that order, with a statement that ends in
// "WHERE rowid = ?"; false when it cannot be prepared. Stops when the abort
// flag is set and reports it in stopped.
template <class Row>
bool fetchRows(SQLiteConnection* db, const std::string& select, const search::PrefixTable& t,
               const std::vector<std::uint32_t>& ranks, const std::atomic<bool>& abort, bool& stopped, Row row) {
    std::unique_ptr<SQLPreparedCommand> cmd(db->prepare(select.c_str()));
    if (!cmd) return false;
    for (std::uint32_t r : ranks) {
        if (abort.load()) {
            stopped = true;
            break;
        }
        cmd->reset();
        if (!cmd->bindInt64(0, t.rowid(r))) return false;
        std::unique_ptr<SQLDataSet> rows(cmd->executeQuery());
        if (rows && !rows->isEof()) row(rows.get());
    }
    return true;
}

// Whether the Latin-1 lower case of a text starts with the word's bytes,
// as the prefix test of a column expression finds it (NULL never does).
bool lowerStartsWith(const char* text, const QByteArray& word) {
    if (!text) return false;
    std::string t(text);
    search::latin1LowerInPlace(t.data(), t.size());
    return t.size() >= size_t(word.size()) && t.compare(0, size_t(word.size()), word.constData()) == 0;
}

// "a || ' ' || b ..." of the texts; null when one of them is NULL.
const char* joined(std::string& out, std::initializer_list<const char*> parts) {
    out.clear();
    bool first = true;
    for (const char* p : parts) {
        if (!p) return nullptr;
        if (!first) out += ' ';
        out += p;
        first = false;
    }
    return out.c_str();
}

// The ids of a street-name statement's rows as a condition on a column:
// runs of consecutive ids (the builder numbers names in name order, so a
// prefix gives few) as ranges, else the id list.
std::string idCondition(const std::string& column, std::vector<int> ids) {
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    std::vector<std::pair<int, int>> runs;
    for (int id : ids) {
        if (!runs.empty() && runs.back().second + 1 == id)
            runs.back().second = id;
        else
            runs.emplace_back(id, id);
    }
    if (runs.empty() || runs.size() > 8) return column + " IN (" + commaList(ids) + ")";
    std::string out;
    for (const auto& [low, high] : runs)
        out += (out.empty() ? "(" : " OR ") + column + " BETWEEN " + std::to_string(low) + " AND " +
               std::to_string(high);
    return out + ")";
}

}  // namespace

void SearchEngineV6::setDiagnostics(bool on) {
    diagnostics.store(on);
}

bool search::diagnosticsOn() { return diagnostics.load(); }

void search::diagnose(const std::string& text) { say(text); }

namespace {

// Runs a statement row by row; false when it could not be run. limit: the
// last row index delivered (0: all). Stops when the abort flag is set and
// reports it in stopped.
template <class Row>
bool eachRow(SQLiteConnection* db, const Sql& q, int limit, const std::atomic<bool>& abort, bool& stopped, Row row) {
    say(q.text + "\n");
    std::unique_ptr<SQLPreparedCommand> cmd(db->prepare(q.text.c_str()));
    if (!cmd) return false;
    for (size_t i = 0; i < q.words.size(); ++i)
        if (!cmd->bindBlob(int(i), q.words[i].constData(), int(q.words[i].size()))) return false;
    std::unique_ptr<SQLDataSet> rows(cmd->executeQuery());
    if (!rows) return false;
    for (; !rows->isEof(); rows->next(limit)) {
        if (abort.load()) {
            stopped = true;
            break;
        }
        row(rows.get());
    }
    return true;
}

bool hasCountry(SQLiteConnection* db) {
    std::unique_ptr<SQLDataSet> rows(db->query("PRAGMA table_info(ortsnamen);"));
    if (!rows) return false;
    for (; !rows->isEof(); rows->next(0))
        if (QString::fromLatin1(text(rows.get(), 1).c_str()).toLower() == QLatin1String("land")) return true;
    return false;
}

// Whether the ID column of a table of the place-search database is its
// rowid (the only key column, declared INTEGER): the side index then gives
// the ids without reading a row.
bool idIsRowid(SQLiteConnection* db, const char* table) {
    std::unique_ptr<SQLDataSet> rows(db->query((std::string("PRAGMA secondDB.table_info(") + table + ");").c_str()));
    int keys = 0;
    bool id = false;
    for (; rows && !rows->isEof(); rows->next(0)) {
        if (rows->getInt(5) <= 0) continue;
        ++keys;
        id = QString::fromLatin1(text(rows.get(), 1).c_str()).toLower() == QLatin1String("id") &&
             QString::fromLatin1(text(rows.get(), 2).c_str()).toUpper() == QLatin1String("INTEGER");
    }
    return keys == 1 && id;
}

}  // namespace

// ------------------------------------------------------------ fast searches

SearchEngineV6::Outcome SearchEngineV6::doFastSearchCity(const SearchRequestV6& r) {
    SQLiteConnection* db = openConnection();
    if (!db) return {};
    say("doFastSearchCity:\r\n");
    int from = 0, to = 0;
    QString name, postcode;
    const bool hasPostcode = parsePlaceText(r.text, from, to, name, postcode);
    const QString c = cleaned(name);
    auto holder = std::make_unique<FastPlaceResultList>();
    bool stopped = false;
    auto add = [&](SQLDataSet* row) {
        FastPlaceResult p;
        p.id = row->getInt(0);
        p.postcodes.push_back(row->getInt(4));
        p.name = placeName(text(row, 1), "", text(row, 2), text(row, 3));
        say(p.name + ", ");
        holder->push_back(std::move(p));
    };
    const std::string range = "PLZ BETWEEN " + std::to_string(from) + " AND " + std::to_string(to);
    const search::SideIndex* index = ensureSideIndex();
    const std::string byRowid = "SELECT ID, Ortsname, Ortsteil, Zusatz, PLZ FROM secondDB.Ortsnamen WHERE rowid = ?";
    if (index && index->hasPlaces) {
        // The same rows through the side index (ties by rowid, newest first).
        PlaceAsk ask{c, PlaceAsk::Name, hasPostcode, from, to};
        if (!c.isEmpty() || hasPostcode)
            fetchRows(db, byRowid, index->places, placeRanks(index->places, ask, 51, false), abort_, stopped, add);
        if (stopped) return {};
        if (holder->size() >= 20) return made(std::move(holder), true, true);
        if (!c.isEmpty()) {
            ask.how = PlaceAsk::DistrictOnly;
            fetchRows(db, byRowid, index->places, placeRanks(index->places, ask, 51, false), abort_, stopped, add);
            if (stopped) return {};
        }
        say(std::to_string(holder->size()) + "\n");
        return made(std::move(holder), true, true);
    }
    {
        Sql q;
        std::vector<std::string> conds;
        if (!c.isEmpty()) conds.push_back(placeCondition(q, c, false, ""));
        if (hasPostcode) conds.push_back(range);
        if (!conds.empty()) {
            q.text = "SELECT ID, Ortsname, Ortsteil, Zusatz, PLZ FROM secondDB.Ortsnamen WHERE " + joinAnd(conds) +
                     " ORDER BY HCount DESC, rowid DESC";
            eachRow(db, q, 50, abort_, stopped, add);
        }
    }
    if (stopped) return {};
    if (holder->size() >= 20) return made(std::move(holder), true, true);
    if (!c.isEmpty()) {
        Sql q;
        std::vector<std::string> conds{q.prefix("Ortsteil", c)};
        if (hasPostcode) conds.push_back(range);
        q.text = "SELECT ID, Ortsname, Ortsteil, Zusatz, PLZ FROM secondDB.Ortsnamen WHERE " + joinAnd(conds) +
                 " ORDER BY HCount DESC, rowid DESC";
        eachRow(db, q, 50, abort_, stopped, add);
        if (stopped) return {};
    }
    say(std::to_string(holder->size()) + "\n");
    return made(std::move(holder), true, true);
}

SearchEngineV6::Outcome SearchEngineV6::doFastSearchStreet(const SearchRequestV6& r) {
    SQLiteConnection* db = openConnection();
    if (!db) return {};
    // The street part without a trailing house number; but a text that
    // begins the name of a street as a whole ("Vej 2", "100%-Gasse")
    // suggests those streets.
    const QString whole = r.text.simplified();
    QString street;
    int number = -1;
    const bool hasNumber = parseStreetText(whole, street, number);
    street = street.simplified();
    if (aborted()) return {};
    auto holder = std::make_unique<FastStreetResultList>();
    bool stopped = false;
    auto add = [&](SQLDataSet* row) { holder->push_back({row->getInt(0), text(row, 1)}); };
    const search::SideIndex* index = ensureSideIndex();
    if (index && index->hasStreets) {
        if (hasNumber) {
            const QByteArray w = whole.toLower().toLatin1();
            const auto named = index->streets.withPrefix(0, std::string_view(w.constData(), size_t(w.size())));
            if (named.first != named.second) street = whole;
        }
        const QByteArray w = street.toLower().toLatin1();
        const auto run = index->streets.withPrefix(0, std::string_view(w.constData(), size_t(w.size())));
        std::vector<std::uint32_t> ranks;
        if (w.isEmpty()) {
            // Every street: the first ones in name order.
            for (std::uint32_t r = 0; r < index->streets.size() && ranks.size() < 51; ++r) ranks.push_back(r);
        } else {
            ranks = search::firstOf(std::vector<std::uint32_t>(run.first, run.second), 51,
                                    [](std::uint32_t) { return true; }, [](std::uint32_t r) { return r; });
        }
        fetchRows(db, "SELECT ID,Name FROM secondDB.Strassen WHERE rowid = ?", index->streets, ranks, abort_,
                  stopped, add);
    } else {
        for (const QString& word : hasNumber ? QStringList{whole, street} : QStringList{street}) {
            Sql q;
            const std::string cond = q.prefix("Name", word);
            q.text = "SELECT ID,Name FROM secondDB.Strassen WHERE " + cond + " ORDER BY Name, rowid";
            // A statement that cannot run answers with an empty list.
            eachRow(db, q, 50, abort_, stopped, add);
            if (stopped || !holder->empty()) break;
        }
    }
    if (stopped) return {};
    return made(std::move(holder), true, true);
}

SearchEngineV6::Outcome SearchEngineV6::doFastSearchCityAndStreet(const SearchRequestV6& r) {
    SQLiteConnection* db = openConnection();
    if (!db) return {};
    say("doFastSearchCityAndStreet:\r\n");
    int from = 0, to = 0;
    QString name, postcode;
    const bool hasPostcode = parsePlaceText(r.text, from, to, name, postcode);
    const QString c = cleaned(name);
    auto holder = std::make_unique<FastSearchResultList>();
    Sql q;
    std::vector<std::string> conds;
    if (!c.isEmpty()) conds.push_back(placeCondition(q, c, true, ""));
    if (hasPostcode) conds.push_back("PLZ BETWEEN " + std::to_string(from) + " AND " + std::to_string(to));
    bool stopped = false;
    auto add = [&](SQLDataSet* row) {
        FastSearchResult f;
        f.id = row->getInt(0);
        f.postcode = row->getInt(4);
        f.name = placeName(text(row, 1), "", text(row, 2), text(row, 3));
        f.x = row->getInt(6) / 1000000.0;
        f.y = row->getInt(5) / 1000000.0;
        holder->push_back(std::move(f));
    };
    const std::string columns = "SELECT ID, Ortsname, Ortsteil, Zusatz, PLZ, Lat, Lon FROM secondDB.Ortsnamen WHERE ";
    const search::SideIndex* index = ensureSideIndex();
    if (conds.empty()) {
    } else if (index && index->hasPlaces) {
        const PlaceAsk ask{c, PlaceAsk::NameOrDistrict, hasPostcode, from, to};
        fetchRows(db, columns + "rowid = ?", index->places, placeRanks(index->places, ask, 200, true), abort_,
                  stopped, add);
    } else {
        q.text = columns + joinAnd(conds) + " ORDER BY rowid LIMIT 200";
        eachRow(db, q, 0, abort_, stopped, add);
    }
    if (stopped) return {};
    return made(std::move(holder), true, true);
}

// ------------------------------------------------------------- full searches

SearchEngineV6::Outcome SearchEngineV6::doSearchCity(const SearchRequestV6& r) {
    SQLiteConnection* db = openConnection();
    if (!db) return {};
    say("doSearchCity:\r\n");
    const bool country = hasCountry(db);
    int from = 0, to = 0;
    QString raw, postcode;
    const bool hasPostcode = parsePlaceText(r.text, from, to, raw, postcode);
    const QString c = cleaned(raw);
    std::string area;
    if (r.restrict) area = search::cellCondition(areaCells(r.area), "o.TreeID");
    const std::string range = "o.PLZ BETWEEN " + std::to_string(from) + " AND " + std::to_string(to);
    const std::string columns = std::string("SELECT o.ID, o.Ortsname, o.Ortsteil, o.Zusatz, o.PLZ, o.Lat, o.Lon") +
                                (country ? ", l.Name" : "") + " FROM secondDB.Ortsnamen o" +
                                (country ? " JOIN secondDB.Laender l ON l.ID=o.Land" : "") + " WHERE ";
    auto holder = std::make_unique<SearchResultListV6>();
    bool stopped = false;
    auto add = [&](SQLDataSet* row) {
        SearchResultV6 s;
        s.id = row->getInt(0);
        s.name = placeName(text(row, 1), country ? text(row, 7) : "", text(row, 2), text(row, 3));
        s.postcode = row->getInt(4);
        s.x = row->getInt(6) / 1000000.0;
        s.y = row->getInt(5) / 1000000.0;
        say(s.name + ", ");
        holder->addUnique(s);
    };
    // Unrestricted, the same rows through the side index: the first
    // statement's as the fast search finds them, the second's from the
    // rows whose district starts with the name or whose name starts with
    // the text or is the text up to one of its blanks, each tested as the
    // statement tests it, in the statement's order.
    const search::SideIndex* index = r.restrict ? nullptr : ensureSideIndex();
    if (index && index->hasPlaces) {
        using search::SideIndex;
        const search::PrefixTable& t = index->places;
        const std::string byRowid = columns + "o.rowid = ?";
        if (!c.isEmpty() || hasPostcode) {
            const PlaceAsk ask{c, PlaceAsk::Name, hasPostcode, from, to};
            fetchRows(db, byRowid, t, placeRanks(t, ask, 51, false), abort_, stopped, add);
        }
        if (!stopped && !c.isEmpty()) {
            const QByteArray district = c.toLower().toLatin1(), whole = raw.toLower().toLatin1();
            auto view = [](const QByteArray& b) { return std::string_view(b.constData(), size_t(b.size())); };
            std::vector<std::uint32_t> candidates;
            auto take = [&](std::pair<const std::uint32_t*, const std::uint32_t*> run) {
                candidates.insert(candidates.end(), run.first, run.second);
            };
            take(t.withPrefix(SideIndex::District, view(district)));
            if (!whole.isEmpty()) take(t.withPrefix(SideIndex::PlaceName, view(whole)));
            for (int k = 1; k < whole.size(); ++k) {
                if (whole[k] != ' ') continue;
                const auto run = t.withPrefix(SideIndex::PlaceName, view(whole.left(k)));
                for (const std::uint32_t* at = run.first; at != run.second; ++at)
                    if (t.key(SideIndex::PlaceName, *at).size() == size_t(k)) candidates.push_back(*at);
            }
            std::sort(candidates.begin(), candidates.end());
            candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
            std::unique_ptr<SQLPreparedCommand> cmd(db->prepare(byRowid.c_str()));
            std::string two, three;
            int delivered = 0;
            for (std::uint32_t rank : candidates) {
                if (!cmd || delivered > 50) break;
                if (aborted()) {
                    stopped = true;
                    break;
                }
                if (hasPostcode && !t.numberBetween(rank, from, to)) continue;
                cmd->reset();
                if (!cmd->bindInt64(0, t.rowid(rank))) break;
                std::unique_ptr<SQLDataSet> row(cmd->executeQuery());
                if (!row || row->isEof()) continue;
                const char* name = row->getText(1);
                const char* part = row->getText(2);
                const char* addition = row->getText(3);
                if (!lowerStartsWith(part, district) && !lowerStartsWith(joined(two, {name, addition}), whole) &&
                    !lowerStartsWith(joined(three, {name, part, addition}), whole))
                    continue;
                add(row.get());
                ++delivered;
            }
        }
        holder->aborted = stopped;
        say(std::to_string(holder->items.size()) + "\n");
        return made(std::move(holder), true, true);
    }
    {
        Sql q;
        std::vector<std::string> conds;
        if (!c.isEmpty()) conds.push_back(placeCondition(q, c, false, "o."));
        if (hasPostcode) conds.push_back(range);
        if (!conds.empty()) {
            if (r.restrict) conds.push_back(area);
            q.text = columns + joinAnd(conds) + " ORDER BY o.HCount DESC";
            eachRow(db, q, 50, abort_, stopped, add);
        }
    }
    if (!stopped && !c.isEmpty()) {
        Sql q;
        const std::string district = q.prefix("o.Ortsteil", c);
        const std::string withAddition = q.prefix("o.Ortsname || ' ' || o.Zusatz", raw);
        const std::string full = q.prefix("o.Ortsname || ' ' || o.Ortsteil || ' ' || o.Zusatz", raw);
        std::vector<std::string> conds{"(" + district + " OR " + withAddition + " OR " + full + ")"};
        if (hasPostcode) conds.push_back(range);
        if (r.restrict) conds.push_back(area);
        q.text = columns + joinAnd(conds) + " ORDER BY o.HCount DESC";
        eachRow(db, q, 50, abort_, stopped, add);
    }
    holder->aborted = stopped;
    say(std::to_string(holder->items.size()) + "\n");
    // Every stored result is announced, also when no statement could run.
    return made(std::move(holder), true, true);
}

search::CellRect SearchEngineV6::areaCells(const BBox2D& area) const {
    // The request's box is in 2D-model coordinates; the cells are keyed in
    // the grid.
    const CoordManager* coords = CoordManager::instance();
    const BBox2D grid(coords->addOrigin(area.min), coords->addOrigin(area.max));
    return search::coveringCells(*features_, grid, features_->defaultLevel());
}

SearchEngineV6::Outcome SearchEngineV6::searchAddresses(const SearchRequestV6& r, bool inPlaces) {
    SQLiteConnection* db = openConnection();
    if (!db) return {};
    const bool country = inPlaces && hasCountry(db);
    std::string cells;
    if (r.restrict) cells = search::cellCondition(areaCells(r.area), "m.TreeID");
    auto holder = std::make_unique<StreetSearchResult>();
    bool stopped = false;
    const search::SideIndex* index = ensureSideIndex();

    // Places.
    std::vector<int> placeIds;
    QString streetText = r.text.simplified();
    if (inPlaces) {
        int from = 0, to = 0;
        QString name, postcode;
        const bool hasPostcode = parsePlaceText(r.text, from, to, name, postcode);
        const QString c = cleaned(name);
        streetText = r.text2.simplified();
        Sql q;
        std::vector<std::string> conds;
        if (!c.isEmpty()) conds.push_back(placeCondition(q, c, true, ""));
        if (hasPostcode) conds.push_back("PLZ BETWEEN " + std::to_string(from) + " AND " + std::to_string(to));
        if (conds.empty()) {
        } else if (index && index->hasPlaces) {
            // The same rows through the side index, in rowid order.
            const PlaceAsk ask{c, PlaceAsk::NameOrDistrict, hasPostcode, from, to};
            const std::vector<std::uint32_t> ranks = placeRanks(index->places, ask, index->places.size(), true);
            if (idIsRowid(db, "Ortsnamen")) {
                for (std::uint32_t rank : ranks) placeIds.push_back(int(index->places.rowid(rank)));
            } else {
                fetchRows(db, "SELECT ID FROM secondDB.Ortsnamen WHERE rowid = ?", index->places, ranks, abort_,
                          stopped, [&](SQLDataSet* row) { placeIds.push_back(row->getInt(0)); });
            }
        } else {
            q.text = "SELECT ID FROM secondDB.Ortsnamen WHERE " + joinAnd(conds);
            eachRow(db, q, 0, abort_, stopped, [&](SQLDataSet* row) { placeIds.push_back(row->getInt(0)); });
        }
    }

    // Street names. A trailing number of the text is read as the house
    // number; but where the whole text begins the name of a street ("Vej 2",
    // "Umgehung B 42", "100%-Gasse") those streets are found by it too.
    QString street;
    int number = -1;
    const bool hasNumber = parseStreetText(streetText, street, number);
    street = street.simplified();
    // The ids of the names that begin with a word, in the statement's order.
    auto namesWithPrefix = [&](const QString& word) {
        std::vector<int> ids;
        auto addName = [&](SQLDataSet* row) {
            holder->addStreetName(row->getInt(0), text(row, 1).c_str());
            if (row->getInt(0) > 0) ids.push_back(row->getInt(0));
        };
        if (stopped) {
        } else if (index && index->hasStreets && !word.isEmpty()) {
            // The names through the side index, in the statement's order (its
            // ranks). Only their ids are needed: where the id is the rowid the
            // index has them; else they are read in one walk over their rowids
            // when these lie close together (names numbered in name order), or
            // one by one.
            const QByteArray w = word.toLower().toLatin1();
            const search::PrefixTable& t = index->streets;
            const auto run = t.withPrefix(0, std::string_view(w.constData(), size_t(w.size())));
            std::vector<std::uint32_t> ranks(run.first, run.second);
            std::sort(ranks.begin(), ranks.end());
            if (!ranks.empty() && idIsRowid(db, "Strassen")) {
                for (std::uint32_t rank : ranks)
                    if (t.rowid(rank) > 0 && t.rowid(rank) <= std::numeric_limits<int>::max())
                        ids.push_back(int(t.rowid(rank)));
            } else if (!ranks.empty()) {
                std::int64_t low = t.rowid(ranks.front()), high = low;
                for (std::uint32_t rank : ranks) {
                    low = std::min(low, t.rowid(rank));
                    high = std::max(high, t.rowid(rank));
                }
                if (double(high) - double(low) < 4.0 * double(ranks.size()) + 1000.0) {
                    std::unique_ptr<SQLPreparedCommand> cmd(
                        db->prepare("SELECT rowid, ID, Name FROM secondDB.Strassen WHERE rowid BETWEEN ? AND ?"));
                    std::map<std::int64_t, std::pair<int, std::string>> rows;
                    if (cmd && cmd->bindInt64(0, low) && cmd->bindInt64(1, high)) {
                        std::unordered_set<std::int64_t> wanted;
                        for (std::uint32_t rank : ranks) wanted.insert(t.rowid(rank));
                        std::unique_ptr<SQLDataSet> found(cmd->executeQuery());
                        for (; found && !found->isEof() && !stopped; found->next(0)) {
                            stopped = aborted();
                            const std::int64_t rowid = found->getInt64(0);
                            if (wanted.count(rowid))
                                rows.emplace(rowid, std::make_pair(found->getInt(1), text(found.get(), 2)));
                        }
                    }
                    for (std::uint32_t rank : ranks) {
                        const auto it = rows.find(t.rowid(rank));
                        if (it == rows.end()) continue;
                        holder->addStreetName(it->second.first, it->second.second.c_str());
                        if (it->second.first > 0) ids.push_back(it->second.first);
                    }
                } else {
                    fetchRows(db, "SELECT ID, Name FROM secondDB.Strassen WHERE rowid = ?", t, ranks, abort_,
                              stopped, addName);
                }
            }
        } else {
            Sql q;
            const std::string cond = q.prefix("Name", word);
            q.text = "SELECT ID, Name FROM SecondDB.Strassen WHERE " + cond + " ORDER BY Name";
            eachRow(db, q, 0, abort_, stopped, addName);
        }
        return ids;
    };
    // The streets named by the whole text, listed first with all their
    // rows. The number is then a house number only where it stands alone
    // as one ("Vej 2", "12a"), not where it is glued into the name's last
    // word ("100%-Gasse").
    std::vector<int> wholeIds;
    bool numbered = true;
    if (hasNumber) {
        wholeIds = namesWithPrefix(streetText);
        static const QRegularExpression houseWord(QStringLiteral("^[0-9]+[^\\W\\d_]?$"),
                                                  QRegularExpression::UseUnicodePropertiesOption);
        numbered = wholeIds.empty() || houseWord.match(streetText.section(QLatin1Char(' '), -1)).hasMatch();
    }
    std::vector<int> nameIds;
    if (numbered) nameIds = namesWithPrefix(street);
    if (stopped) {
        holder->aborted = true;
        return made(std::move(holder), true, true);
    }

    // Addresses of those streets: all rows of the streets of the whole
    // text, then the houses of the number, each address once.
    std::unordered_set<int> listed;
    auto addAddresses = [&](const std::vector<int>& ids, bool withNumber) {
        if (ids.empty() || stopped) return;
        Sql q;
        q.text = std::string("SELECT m.ID, m.Lat, m.Lon, s.Name, h.Hausnummer, h.Hausnummerzusatz, o.PLZ, "
                             "o.Ortsname, o.Ortsteil, o.Zusatz ") +
                 (country ? ", l.Name as Landname " : "") +
                 "FROM SecondDB.LCAdressen m JOIN SecondDB.Strassen s ON s.ID=m.StrassenID "
                 "JOIN SecondDB.Ortsnamen o ON o.ID=m.OrtsID JOIN SecondDB.Hausnummern h ON h.ID=m.HNrID " +
                 (country ? "JOIN SecondDB.Laender l ON l.ID=o.Land " : "");
        std::vector<std::string> conds{idCondition("m.StrassenID", ids)};
        if (!placeIds.empty()) conds.push_back("m.OrtsID IN (" + commaList(placeIds) + ")");
        if (r.restrict) conds.push_back(cells);
        if (withNumber) conds.push_back("h.Hausnummer = " + std::to_string(number));
        q.text += "WHERE " + joinAnd(conds);
        const int plzLen = std::clamp(postcodeLength(), 1, 9);
        const bool once = !wholeIds.empty();
        eachRow(db, q, 0, abort_, stopped, [&](SQLDataSet* row) {
            if (once && !listed.insert(row->getInt(0)).second) return;
            char code[32] = "", house[32];
            // A place without a postcode: no postcode text.
            if (const int postcode = row->getInt(6); postcode > 0)
                std::snprintf(code, sizeof code, "%0*d", plzLen, postcode);
            // Number 0: the street's own row, without a house.
            const int number = row->getInt(4);
            std::snprintf(house, sizeof house, "%3d", number);
            std::string houseText = number == 0 ? std::string() : std::string(house);
            const std::string suffix = text(row, 5);
            if (!suffix.empty()) houseText += (houseText.empty() ? "" : " ") + suffix;
            const std::string label =
                placeName(text(row, 7), country ? text(row, 10) : "", text(row, 8), text(row, 9));
            holder->addItem(row->getInt(0), row->getInt(2) / 1000000.0, row->getInt(1) / 1000000.0, code,
                            label.c_str(), text(row, 3).c_str(), houseText.c_str(), row->getInt(4));
        });
    };
    addAddresses(wholeIds, false);
    addAddresses(nameIds, hasNumber);
    holder->clearLists();
    holder->aborted = stopped;
    return made(std::move(holder), true, true);
}

SearchEngineV6::Outcome SearchEngineV6::doSearchStreet(const SearchRequestV6& r) {
    if (openConnection()) say("doSearchStreet:\r\n");
    return searchAddresses(r, false);
}

SearchEngineV6::Outcome SearchEngineV6::doSearchStreetInCity(const SearchRequestV6& r) {
    if (openConnection()) say("doSearchStreetInCity:\r\n");
    return searchAddresses(r, true);
}

// ----------------------------------------------------------------------- POIs

SearchEngineV6::Outcome SearchEngineV6::doSearchPOI(const SearchRequestV6& r) {
    SQLiteConnection* db = openConnection();
    if (!db) return {};
    say("doSearchPOI:\r\n");
    const QString name = r.text2.toLower().trimmed();
    std::vector<int> subtypes;
    for (const QString& part : r.text3.split(QLatin1Char(','))) {
        bool ok = false;
        const int v = part.trimmed().toInt(&ok);
        if (ok) subtypes.push_back(v);
    }
    auto holder = std::make_unique<PlaceSearchResult>();
    bool stopped = false;
    BBox2D geoBox;
    if (r.restrict) {
        const CoordManager* coords = CoordManager::instance();
        geoBox = BBox2D(coords->convert2DToGeo(r.area.min.x, r.area.min.y, true),
                        coords->convert2DToGeo(r.area.max.x, r.area.max.y, true));
    }
    if (!subtypes.empty()) {
        Sql q;
        auto select = [&](const std::string& table, const std::string& a) {
            std::string s = "SELECT " + a + ".FeatureID," + a + ".Name," + a + ".POISubType," + a + ".X," + a +
                            ".Y," + a + ".AREA_ID FROM " + table + " " + a + " WHERE " + a + ".POISubType IN (" +
                            commaList(subtypes) + ")";
            if (!name.isEmpty()) s += " AND " + q.prefix(a + ".Name", name);
            return s;
        };
        q.text = select("FeaturePOI", "p");
        if (features_->hasSecondSchema())
            q.text += " UNION " + select(features_->secondSchemaName() + ".FeaturePOI", "p2");
        const QString level = QCoreApplication::translate("SearchEngine", "POI");
        eachRow(db, q, 0, abort_, stopped, [&](SQLDataSet* row) {
            const double x = row->getFloat(3), y = row->getFloat(4);
            if (r.restrict && !geoBox.contains(P2D(x, y))) return;
            SearchMark& m = holder->addItem(text(row, 1));
            m.id = row->getInt(0);
            m.type = 2;
            m.levelText = level;
            const int subtype = row->getInt(2);
            const auto it = categoryNames_.find(subtype);
            if (it != categoryNames_.end()) m.categoryText = it->second;
            m.areaId = row->getInt(5);
            m.x = x;
            m.y = y;
            m.typeCode = subtype;
        });
    }
    if (stopped) {
        holder->aborted = true;
        return made(std::move(holder), true, true);
    }
    if (r.restrict) holder->keepInside(geoBox);
    holder->applyFilter(nullptr);
    return made(std::move(holder), true, true);
}
