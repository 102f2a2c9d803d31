// The two searches of SearchEngine, run on its worker. Names are bound as
// parameters: with collation support compared for equality (the column's
// collation decides), otherwise with LIKE as a prefix, the user's "\", "%"
// and "_" escaped so that they match themselves. Id lists are integers.

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>

#include "UtilsLib/SQLiteConnection.h"
#include "coords/CoordManager.h"
#include "features/FeatureManager.h"
#include "search/SearchEngine.h"
#include "search/SearchEngineV6.h"

namespace {

// A data set read with this last row yields one row more (the row past the
// limit is read before the limit is seen).
constexpr int kRowLimit = 100000;

// A NULL column becomes an empty string, as a std::string must not be made from a null pointer.
std::string textOf(SQLDataSet* rows, int column) {
    const char* t = rows->getText(column);
    return t ? std::string(t) : std::string();
}

// A statement with its bound texts (Latin-1 bytes).
struct Query {
    // The words stand in the order of the "?" marks in the text, as eachRow binds them by
    // position.
    std::string text;
    std::vector<std::string> words;
};

// Turns a word into a prefix pattern: 50%_A becomes 50\%\_A%. An empty word would give "%" and
// match every name, so callers leave the comparison out when there is no word.
std::string likePattern(const std::string& word) {
    std::string out;
    for (char c : word) {
        if (c == '\\' || c == '%' || c == '_') out += '\\';
        out += c;
    }
    return out + "%";
}

// Adds the word to q and returns the condition for it. The caller must place the returned
// conditions in its text in the order of the calls, or words and marks no longer fit together. The
// column goes into the text as it is.
std::string nameComparison(Query& q, const std::string& column, const std::string& word, bool collation) {
    if (collation) {
        q.words.push_back(word);
        return column + " = ?";
    }
    q.words.push_back(likePattern(word));
    return column + " LIKE ? ESCAPE '\\'";
}

// Runs the query; false when it could not run. Stops when abort is set.
template <class Row>
bool eachRow(SQLiteConnection* db, const Query& q, const std::atomic<bool>& abort, Row row) {
    // An abort ends the loop but still returns true, so that callers tell it from a failure by
    // looking at the flag themselves. Rows handled before the stop remain with the caller.
    std::unique_ptr<SQLPreparedCommand> cmd(db->prepare(q.text.c_str()));
    if (!cmd) return false;
    for (size_t i = 0; i < q.words.size(); ++i)
        if (!cmd->bindText(int(i), q.words[i].c_str())) return false;
    std::unique_ptr<SQLDataSet> rows(cmd->executeQuery());
    if (!rows) return false;
    for (; !rows->isEof() && !abort.load(); rows->next(kRowLimit)) row(rows.get());
    return true;
}

// The German words are the keys of the translation. A type outside 1 to 5 gives a null string.
QString levelName(int typ) {
    switch (typ) {
        case 1: return QCoreApplication::translate("DatabaseMediator", "Land");
        case 2: return QCoreApplication::translate("DatabaseMediator", "Bundesland");
        case 3: return QCoreApplication::translate("DatabaseMediator", "Kreis");
        case 4: return QCoreApplication::translate("DatabaseMediator", "Gemeinde");
        case 5: return QCoreApplication::translate("DatabaseMediator", "Ortsteil");
        default: return QString();
    }
}

}  // namespace

// Takes a leading run of digits as the start of a postcode and leaves the rest as the name. With
// five digits, "12 Foo" gives the name "Foo" and the range 12000 to 12999, while "Bad Foo" stays
// whole as a name. low and high are written only when the result is true.
bool SearchEngine::splitPlaceText(const std::string& text, const SearchParameters* parameters, int postcodeLength,
                                  std::string& name, int& low, int& high) {
    // An empty string counts as digits. A text that starts with a blank therefore has an empty
    // prefix and yields the full range of postcodes.
    auto digits = [](const std::string& s) {
        for (char c : s)
            if (c < '0' || c > '9') return false;
        return true;
    };
    // In mode 1 the parameters bring a postcode of their own, used below when the typed text does
    // not start with one.
    const bool mode1 = parameters && parameters->mode == 1 && !parameters->text.isEmpty();
    name = text;
    bool hasPostcode = !text.empty();
    bool useParameterText = false;
    std::string prefix;
    const size_t blank = text.find(' ');
    if (blank != std::string::npos) {
        prefix = text.substr(0, blank);
        hasPostcode = digits(prefix);
        if (hasPostcode) name = text.substr(blank + 1);
        else useParameterText = mode1;
    } else {
        prefix = text;
        hasPostcode = !text.empty() && digits(text);
        if (hasPostcode) name.clear();
        else {
            prefix.clear();
            useParameterText = mode1;
        }
    }
    // The typed text remains the name and the range comes from the parameters. When their text is
    // not made of digits alone the prefix is emptied, which widens the range to all postcodes of
    // the given length.
    if (useParameterText) {
        hasPostcode = true;
        prefix = parameters->text.trimmed().toLatin1().toStdString();
        if (!digits(prefix)) prefix.clear();
    }
    if (hasPostcode) {
        // At most nine digits keep std::stoi within int, as 999999999 still fits.
        const int l = std::clamp(postcodeLength, 1, 9);
        // A short prefix is filled with zeros for the low end and nines for the high end. With
        // length 5, "7" gives 70000 to 79999, and a complete "70173" goes to the other branch,
        // where both ends are equal.
        if (int(prefix.size()) < l) {
            const std::string lo = prefix + std::string(size_t(l) - prefix.size(), '0');
            const std::string hi = prefix + std::string(size_t(l) - prefix.size(), '9');
            low = std::stoi(lo);
            high = std::stoi(hi);
        } else {
            // Long digit runs saturate instead of overflowing.
            long long v = 0;
            for (char c : prefix) v = std::min<long long>(v * 10 + (c - '0'), 2147483647LL);
            low = high = int(v);
        }
    }
    return hasPostcode;
}

// Converts two opposite corners from longitude and latitude to map coordinates and asks for the
// cells that cover the box between them, at the default level.
search::CellRect SearchEngine::cellList(const BBox2D& geoBox) const {
    const CoordManager* coords = CoordManager::instance();
    const BBox2D box(coords->convertGeoTo2D(geoBox.min.x, geoBox.min.y, false),
                     coords->convertGeoTo2D(geoBox.max.x, geoBox.max.y, false));
    return search::coveringCells(*features_, box, features_->defaultLevel());
}

// Collects places first and points of interest second into one result, each part depending on
// p.kind, and filters the whole at the end. Every way out after the result exists goes through
// finish, so a stopped or failed search still hands over what it has, unfiltered.
SearchEngine::Outcome SearchEngine::doSearchPlace(const SearchRequest& r) {
    SQLiteConnection* db = openConnection();
    if (!db) return {};
    const bool collation = features_->hasCollationSupport();
    const SearchParameters none;
    // Stands in for missing parameters, so that p can be read without a check. none must live as
    // long as p, which may refer to it.
    const SearchParameters& p = r.parameters ? *r.parameters : none;
    const bool cells = p.mode == 2 || p.mode == 3;
    // The clause names the alias p, so a statement it is joined to must call its table p.
    const std::string cellClause =
        cells ? " (" + search::cellCondition(cellList(p.area), "p.TreeID") + ") " : "";
    QElapsedTimer timer;
    timer.start();
    auto* holder = new PlaceSearchResult;
    {
        // Published under the mutex before the first query, so that the running search can be
        // reached from outside this function while it fills.
        std::lock_guard<std::mutex> lock(runningMutex_);
        runningPlace_ = holder;
    }
    Outcome done{true, true, holder};
    std::string name;
    int low = 0, high = 0;
    const bool hasPostcode = splitPlaceText(r.placeText, r.parameters.get(), features_->postcodeLength(), name, low, high);
    const std::string range = " p.PLZ BETWEEN " + std::to_string(low) + " AND " + std::to_string(high) + " ";
    // The flag is merged and not overwritten, so an abort already noted in the result is kept. The
    // time is taken at the moment of return.
    auto finish = [&] {
        holder->aborted = holder->aborted || abort_.load();
        holder->elapsedMs = int(timer.elapsed());
        return done;
    };

    // Kinds 0 and 1 look for places. Kind 1 ends there, kind 0 goes on to the points of interest,
    // and kind 2 comes to those alone and needs at least one subtype.
    if (p.kind == 0 || p.kind == 1) {
        Query q;
        std::vector<std::string> parts;
        if (!name.empty()) parts.push_back(nameComparison(q, "a.Name", name, collation));
        if (hasPostcode) parts.push_back(range);
        if (cells) parts.push_back(cellClause);
        std::string where;
        // The first condition opens with WHERE and the others follow with AND. Without any
        // condition the statement runs over all its rows.
        for (const std::string& part : parts) where += (where.empty() ? "WHERE " : " AND ") + part;
        q.text = search::kPlaceStatement + where;
        // The level names once per search: the marks share them.
        QString levels[6];
        for (int t = 1; t < 6; ++t) levels[t] = levelName(t);
        // Shared by the index and the statement, so that both fill a mark alike. Rows of the
        // statement do not say whether they may be twins and take the default, true.
        auto mark = [&](int id, std::string_view text, int typ, int postcode, float x, float y,
                        bool twinCandidate = true) {
            SearchMark& m = holder->addItem(text);
            m.twinCandidate = twinCandidate;
            m.id = id;
            m.type = 1;
            m.typeCode = typ;
            if (typ >= 1 && typ <= 5) m.levelText = levels[typ];
            m.postcode = postcode;
            m.x = x;
            m.y = y;
            m.areaId = -1;
        };
        // The side index answers a name alone or a postcode range alone.
        const search::AreaSideIndex* side = collation || cells ? nullptr : ensureSideIndex();
        auto sideRow = [&](const search::AreaSideIndex::Place& row, std::string_view text) {
            mark(row.id, text, row.typ, row.postcode, row.x, row.y, row.twinCandidate);
            return !abort_.load();
        };
        bool ran = false;
        // A name together with a postcode falls through to the statement. q.words.front() exists
        // here because a name that is not empty has added its pattern. The limit of kRowLimit + 1
        // gives as many rows as eachRow would.
        if (side && !name.empty() && !hasPostcode)
            ran = side->placesNamed(name, q.words.front(), kRowLimit + 1, sideRow,
                                    [&](std::size_t rows) { holder->items.reserve(rows); });
        else if (side && name.empty() && hasPostcode)
            ran = side->placesInRange(low, high, kRowLimit + 1, sideRow);
        // Reached when the index is absent, does not cover this combination or could not answer.
        if (!ran)
            ran = eachRow(db, q, abort_, [&](SQLDataSet* row) {
                const std::string name = textOf(row, 1);
                mark(row->getInt(0), name, row->getInt(2), row->getInt(3), row->getFloat(4), row->getFloat(5));
            });
        if (!ran || abort_.load()) return finish();
    }
    if (p.kind != 1 && !(p.kind == 2 && p.subtypes.empty())) {
        // A postcode must be resolved before the main query: from the range to area ids, and from
        // those to the areas whose list narrows the points of interest.
        if (hasPostcode) {
            Query codes;
            codes.text = "SELECT AREA_ID, PLZ FROM PLZ WHERE PLZ BETWEEN " + std::to_string(low) + " AND " +
                         std::to_string(high);
            if (!eachRow(db, codes, abort_, [&](SQLDataSet* row) { holder->addPostcode(row->getInt(0), row->getInt(1)); }) ||
                abort_.load())
                return finish();
            Query areas;
            areas.text = "SELECT AdminBndyID,AreaID,Name FROM AdminBndy WHERE AreaID IN (" +
                         holder->postcodeAreaIdList() + ")";
            if (!eachRow(db, areas, abort_, [&](SQLDataSet* row) {
                    holder->addArea(row->getInt(0), row->getInt(1), QString::fromLatin1(textOf(row, 2).c_str()));
                }) || abort_.load())
                return finish();
        }
        Query q;
        std::vector<std::string> parts;
        if (!name.empty()) parts.push_back(nameComparison(q, "Name", name, collation));
        if (p.kind == 2) parts.push_back(" p.POISubType IN (" + commaList(p.subtypes) + ") ");
        if (cells) parts.push_back(cellClause);
        // Uses the list filled by the two queries above, so it cannot be built any earlier.
        if (hasPostcode) parts.push_back(" p.AREA_ID IN (" + holder->areaIdList() + ") ");
        std::string where;
        for (const std::string& part : parts) where += (where.empty() ? "WHERE " : " AND ") + part;
        q.text = "SELECT p.FeatureID,p.Name,p.POISubType,p.X,p.Y,p.AREA_ID FROM FeaturePOI p " + where;
        search::diagnose(q.text + "\n");
        const QString level = QCoreApplication::translate("SearchEngine", "POI");
        const bool ran = eachRow(db, q, abort_, [&](SQLDataSet* row) {
            SearchMark& m = holder->addItem(textOf(row, 1));
            m.id = row->getInt(0);
            m.type = 2;
            m.levelText = level;
            m.typeCode = row->getInt(2);
            // A type without a known category leaves categoryText untouched.
            const auto it = categoryNames_.find(m.typeCode);
            if (it != categoryNames_.end()) m.categoryText = it->second;
            m.x = row->getFloat(3);
            m.y = row->getFloat(4);
            m.areaId = row->getInt(5);
        });
        if (!ran || abort_.load()) return finish();
        // Without a postcode the way is reversed: the items found tell which areas to name, and
        // those areas tell which postcodes to fetch. Areas must come first, since the second list
        // is made from them.
        if (!hasPostcode) {
            Query areas;
            areas.text = "SELECT AdminBndyID,AreaID,Name FROM AdminBndy WHERE AreaID IN (" + holder->itemAreaIdList() + ")";
            if (!eachRow(db, areas, abort_, [&](SQLDataSet* row) {
                    holder->addArea(row->getInt(0), row->getInt(1), QString::fromLatin1(textOf(row, 2).c_str()));
                }) || abort_.load())
                return finish();
            Query codes;
            codes.text = "SELECT AREA_ID, PLZ FROM PLZ WHERE AREA_ID IN (" + holder->areaIdList() + ")";
            if (!eachRow(db, codes, abort_, [&](SQLDataSet* row) { holder->addPostcode(row->getInt(0), row->getInt(1)); }) ||
                abort_.load())
                return finish();
        }
    }
    // Runs after both parts, so that the filter sees places and points of interest together. It is
    // handed a null pointer when the request has no parameters.
    holder->applyFilter(r.parameters.get());
    return finish();
}

// Works from names to segments to items: street names and areas matching the text, then the
// segments that carry them, then whatever names are still lacking. The side index replaces single
// steps where it can, and the matching statement takes over where it cannot. As in doSearchPlace,
// every return after the result exists goes through finish.
SearchEngine::Outcome SearchEngine::doSearchStreet(const SearchRequest& r) {
    SQLiteConnection* db = openConnection();
    if (!db) return {};
    const bool collation = features_->hasCollationSupport();
    const SearchParameters none;
    const SearchParameters& p = r.parameters ? *r.parameters : none;
    const bool cells = p.mode == 2 || p.mode == 3;
    // Starts with AND because it is placed behind the name condition, which is present in each
    // segment statement.
    const std::string cellClause =
        cells ? " AND (" + search::cellCondition(cellList(p.area), "TreeID") + ") " : "";
    auto* holder = new StreetSearchResult;
    QElapsedTimer timer;
    timer.start();
    {
        std::lock_guard<std::mutex> lock(runningMutex_);
        runningStreet_ = holder;
    }
    Outcome done{true, true, holder};
    auto finish = [&] {
        holder->aborted = holder->aborted || abort_.load();
        holder->elapsedMs = int(timer.elapsed());
        return done;
    };

    std::string street = r.streetText;
    if (!street.empty()) {
        // Upper case letter by letter in Latin-1: the sharp s stays one letter.
        for (char& ch : street) {
            // The cast is needed because char may be signed, and bytes from 0x80 up would then
            // compare as negative. 0xFC becomes 0xDC; 0xF7 is the division sign and 0xFF has no
            // capital in Latin-1, so both stay.
            const unsigned char c = static_cast<unsigned char>(ch);
            if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7))
                ch = static_cast<char>(c - 0x20);
        }
        // Comes after the upper casing, so that "str." is found as well. "HAUPTSTR." becomes
        // "HAUPTSTR", whose prefix pattern also matches "HAUPTSTRASSE". Only the first such dot
        // goes.
        const size_t dot = street.find("STR.");
        if (dot != std::string::npos) street.erase(dot + 3, 1);
        Query q;
        q.text = search::kStreetNameStatement + nameComparison(q, "Name", street, collation);
        // Without collation the word in q is the LIKE pattern, and the index gets it together with
        // the plain street text.
        const search::AreaSideIndex* side = collation ? nullptr : ensureSideIndex();
        bool ran = side && side->streetNames(
                               street, q.words.front(), kRowLimit + 1,
                               [&](int id, std::string_view text) {
                                   holder->addStreetName(id, text);
                                   return !abort_.load();
                               },
                               [&](std::size_t rows) { holder->streetNames.reserve(rows); });
        if (!ran)
            ran = eachRow(db, q, abort_, [&](SQLDataSet* row) {
                holder->addStreetName(row->getInt(0), textOf(row, 1).c_str());
            });
        // A street that matches no name must end the search here. Going on with an empty list
        // would look like a request without a street and fetch the segments of all names.
        if (!ran || abort_.load() || holder->streetNames.empty()) return finish();
    }
    std::string place;
    int low = 0, high = 0;
    const bool hasPostcode = splitPlaceText(r.placeText, r.parameters.get(), features_->postcodeLength(), place, low, high);
    if (!place.empty()) {
        Query q;
        q.text = "SELECT AdminBndyID, AreaID, Name FROM AdminBndy WHERE " + nameComparison(q, "Name", place, collation);
        const bool ran = eachRow(db, q, abort_, [&](SQLDataSet* row) {
            holder->addArea(row->getInt(0), row->getInt(1), textOf(row, 2).c_str());
        });
        if (!ran || abort_.load()) return finish();
    }

    // The order of these columns is the order in which the row is read for addSegment further
    // down. Both halves of a UNION use the same head, so their columns agree.
    const std::string head =
        "SELECT ID, NameID, LeftStartNumber, LeftEndNumber, RightStartNumber, RightEndNumber, LeftArea, RightArea, X, "
        "Y, LeftPostalCode, RightPostalCode, Flags ";
    const std::string left = hasPostcode ? " AND LeftPostalCode BETWEEN " + std::to_string(low) + " AND " +
                                               std::to_string(high) + " "
                                         : "";
    const std::string right = hasPostcode ? " AND RightPostalCode BETWEEN " + std::to_string(low) + " AND " +
                                                std::to_string(high) + " "
                                          : "";
    // Fixed now, because later steps add areas and street names to the same lists, and the choices
    // below depend on what the request itself brought.
    const bool names = !holder->streetNames.empty(), areas = !holder->areas.empty();
    // The statement's text only where it runs or is shown: its id lists are
    // as long as the rows found.
    auto segmentStatement = [&] {
        const std::string nameCond = names ? "NameID IN (" + holder->nameIdList() + ")" : "NameID > 1";
        Query seg;
        // Each half tests one side of the street for both area and postcode, so the left area is
        // not paired with the right postcode. UNION removes equal rows, so a segment that fits on
        // both sides comes once. Without areas and postcode a single SELECT is enough.
        if (areas) {
            const std::string a = holder->areaIdList();
            seg.text = head + "FROM FeatureStreet WHERE " + nameCond + " AND LeftArea IN (" + a + ") " + cellClause +
                       left + "UNION " + head + "FROM FeatureStreet WHERE " + nameCond + " AND RightArea IN (" + a +
                       ") " + cellClause + right;
        } else {
            seg.text = head + "FROM FeatureStreet WHERE " + nameCond + " " + cellClause;
            if (hasPostcode)
                seg.text += left + "UNION " + head + "FROM FeatureStreet WHERE " + nameCond + " " + cellClause + right;
        }
        return seg;
    };
    // Asks whether diagnostics are on before building the text, which would otherwise be made for
    // nothing.
    if (names && areas && search::diagnosticsOn()) search::diagnose(segmentStatement().text + "\n");
    // The side index answers the segments of street names alone.
    const search::AreaSideIndex* side = collation ? nullptr : ensureSideIndex();
    bool ran = false, sideSegments = false, sideItems = false;
    // With the items: the segments' area ids, an id once where one follows
    // the same one (the areas named depend only on the ids, not on their
    // order or repeats), and of each item the position of its left area.
    std::vector<int> nameIds, segmentAreas;
    std::vector<std::uint32_t> leftAreaAt;
    // Segments of distinct ids need no check for twins; each carries its
    // name's first entry, and below its left area's. Without a house number
    // (no shapes to look up by segment) their items come straight from the
    // rows, instead of from a list of the segments.
    auto sideWalk = [&](bool direct) {
        const bool distinct = side->segmentIdsDistinct();
        // Each name has a segment or more; where the walk tells how many, as
        // many (a list grown by one row more would be copied whole).
        auto reserve = [&](std::size_t rows) {
            // Capped at the number of rows the walk may deliver, however many are announced. An
            // area list takes up to two ids a segment.
            const std::size_t n = std::min(rows, std::size_t(kRowLimit) + 1);
            if (direct) {
                holder->items.reserve(n);
                segmentAreas.reserve(2 * n);
                leftAreaAt.reserve(n);
                return;
            }
            holder->segments.reserve(n);
            // Ids are gathered for the twin check, which distinct segments do without.
            if (!distinct) holder->segmentIds.reserve(n);
        };
        // A first guess of one segment a name; the walk calls reserve again when it knows better.
        reserve(nameIds.size());
        ran = side->segmentsNamed(
            nameIds, kRowLimit + 1,
            [&](const search::AreaSideIndex::Segment& g, std::size_t nameAt) {
                if (direct) {
                    holder->addSegmentItem(g.id, g.leftStart, g.leftEnd, g.rightStart, g.rightEnd, g.x, g.y,
                                           g.leftPostalCode, g.rightPostalCode, int(nameAt));
                    // Segments with left and right areas (7, 7), (7, 9) and (9, 9) give the ids 7,
                    // 9 and the positions 0, 0, 1. The position must be noted before the right
                    // area is added, as it is taken from the end of the list.
                    if (segmentAreas.empty() || segmentAreas.back() != g.leftArea) segmentAreas.push_back(g.leftArea);
                    leftAreaAt.push_back(std::uint32_t(segmentAreas.size() - 1));
                    if (g.rightArea != g.leftArea) segmentAreas.push_back(g.rightArea);
                } else if (distinct) {
                    holder->addDistinctSegment(g.id, g.nameId, g.leftStart, g.leftEnd, g.rightStart, g.rightEnd,
                                               g.leftArea, g.rightArea, g.x, g.y, g.leftPostalCode, g.rightPostalCode,
                                               g.flags, int(nameAt));
                } else {
                    holder->addSegment(g.id, g.nameId, g.leftStart, g.leftEnd, g.rightStart, g.rightEnd, g.leftArea,
                                       g.rightArea, g.x, g.y, g.leftPostalCode, g.rightPostalCode, g.flags);
                }
                return !abort_.load();
            },
            reserve);
        // Both flags describe the last walk, so a second walk with direct false also takes back
        // sideItems.
        sideSegments = ran && distinct;
        sideItems = ran && direct;
    };
    // Any restriction by area, postcode or cell needs the statement.
    if (side && names && !areas && !hasPostcode && !cells) {
        nameIds.reserve(holder->streetNames.size());
        // Keeps the order of streetNames, so that the nameAt given by the walk is also the
        // position of the name in the result.
        for (const auto& n : holder->streetNames) nameIds.push_back(n.nameId);
        // Items can be made at once only when no twin has to be found and no house number needs
        // the shapes.
        sideWalk(side->segmentIdsDistinct() && !r.houseNumber[0]);
    }
    // Also covers a walk that could not answer, as ran is then still false.
    if (!ran)
        ran = eachRow(db, segmentStatement(), abort_, [&](SQLDataSet* row) {
            holder->addSegment(row->getInt(0), row->getInt(1), row->getInt(2), row->getInt(3), row->getInt(4),
                               row->getInt(5), row->getInt(6), row->getInt(7), row->getDouble(8), row->getDouble(9),
                               row->getInt(10), row->getInt(11), int(row->getInt64(12)));
        });
    if (!ran || abort_.load()) {
        if (sideItems) holder->items.clear();  // as of a search stopped before its items
        return finish();
    }
    // Areas found by the place text already carry their names, so neither the index nor the
    // statement has to name them.
    bool areasNamed = areas;
    if (!areas && side) {
        // Only the first area of each id names the items.
        std::vector<int> ids;
        if (sideItems) {
            ids.swap(segmentAreas);
        } else {
            ids.reserve(holder->segments.size() * 2);
            for (const auto& g : holder->segments) {
                // Left and right are stored in pairs, so the left area of segment i stands at 2 *
                // i; the lookup in rowOf below relies on it.
                ids.push_back(g.leftArea);
                ids.push_back(g.rightArea);
            }
        }
        holder->areas.reserve(ids.size());  // one entry per id at most
        std::vector<int> rowOf;
        // rowOf receives, for each id, the place of its area in the list filled here. It is asked
        // for only when the segments are distinct, since only then is it used.
        areasNamed = side->firstAreas(
            ids, kRowLimit + 1, [&](int areaId, std::string_view name) { holder->addArea(0, areaId, name); },
            sideSegments ? &rowOf : nullptr);
        if (areasNamed && sideItems) {
            // Goes from an item to the position of its left area's id and from there to the area.
            holder->placeItems(rowOf, leftAreaAt);
        } else if (areasNamed && sideSegments) {
            for (std::size_t i = 0; i < holder->segments.size(); ++i) holder->segments[i].areaEntry = rowOf[2 * i];
            holder->entriesGiven = true;
        } else if (sideItems) {
            // Areas the index does not name: the statement names those of
            // the segments, listed.
            holder->items.clear();
            // The statement below needs the area ids of listed segments, which the direct walk did
            // not keep. This walk lists them and resets sideItems, so that buildItems makes the
            // items after all.
            sideWalk(false);
            if (abort_.load()) return finish();
        }
    }
    // Reached without a side index, or when it could not name the areas. The ids come from the
    // segments found.
    if (!areasNamed) {
        Query q;
        q.text = "SELECT AdminBndyID, AreaID, Name FROM AdminBndy WHERE AreaID IN (" + holder->segmentAreaIdList() + ");";
        if (!eachRow(db, q, abort_, [&](SQLDataSet* row) {
                holder->addArea(row->getInt(0), row->getInt(1), textOf(row, 2).c_str());
            }) || abort_.load())
            return finish();
    }
    // Without a street in the request the names are looked up afterwards, from the segments found.
    if (!names) {
        Query q;
        q.text = "SELECT NameID, Name FROM StreetNames WHERE NameID IN (" + holder->segmentNameIdList() + ")";
        if (!eachRow(db, q, abort_, [&](SQLDataSet* row) {
                holder->addStreetName(row->getInt(0), textOf(row, 1).c_str());
            }) || abort_.load())
            return finish();
    }
    // Stays -1 when no house number was given, which buildItems can tell from any number typed.
    int number = -1;
    if (r.houseNumber[0]) {
        Query q;
        q.text = "SELECT ID, VecData FROM FeatureStreet WHERE ID IN (" + holder->segmentIdList() + ")";
        eachRow(db, q, abort_, [&](SQLDataSet* row) {
            // A segment without shape data still gets a shape, an empty one.
            auto shape = std::make_unique<StreetShape>();
            const void* blob = row->getBlob(1);
            const int size = row->getBytes(1);
            if (blob && size > 0) shape->fromBlob(blob, size_t(size));
            holder->setSegmentShape(row->getInt(0), std::move(shape));
        });
        number = 0;
        // Reads the leading digits, so "12a" gives 12 and a text without any gives 0. The bound is
        // tested before each step, so the largest value is 999999999, which fits an int.
        for (const char* c = r.houseNumber; *c >= '0' && *c <= '9' && number < 100000000; ++c) number = number * 10 + (*c - '0');
    }
    // A direct walk has made its items already, and building them again is left out.
    if (!sideItems) holder->buildItems(number, r.parameters.get());
    // Taken before the diagnosis, which reports elapsedMs and whose own time is thereby not
    // counted.
    const Outcome result = finish();
    if (search::diagnosticsOn())
        search::diagnose(QStringLiteral("Suche nach Straßen dauerte: %1 ms für %2 gefundene Datensätze\r\n")
                             .arg(holder->elapsedMs)
                             .arg(holder->count())
                             .toStdString());
    return result;
}
