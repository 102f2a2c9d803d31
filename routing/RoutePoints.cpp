// The routing controller's point edits, the naming of points by the nearest
// address and the flag markers of the 2D map.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QSaveFile>

#include <cmath>
#include <cstdio>
#include <memory>

#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/POI.h"
#include "LCGeoObj/PathDrawable2D.h"
#include "UtilsLib/SQLiteConnection.h"
#include "app/Product.h"
#include "coords/CoordManager.h"
#include "features/FeatureManager.h"
#include "routing/RoutingEngine.h"

namespace {

double straightDistance(const P2D& a, const P2D& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The schema name is pasted into the SQL text, so it must be a bare identifier: "db_2" passes,
// while "", "2db" and "a.b" fail. The cast keeps bytes above 127 within the range the character
// tests accept.
bool isPlainName(const std::string& s) {
    if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
    for (char c : s)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
    return true;
}

// A null column reads as an empty string, so the name can be assembled without null checks.
std::string textOf(SQLDataSet* rows, int column) {
    const char* t = rows->getText(column);
    return t ? std::string(t) : std::string();
}

}  // namespace

// ------------------------------------------------------------------ points

RoutePoint RoutingEngine::newPoint(const P2D& p, bool incomingValid, bool outgoingValid,
                                   std::int32_t kind) const {
    RoutePoint r;
    r.set2DPosition(p);
    // computeRoute reuses a stored segment only when its first point's outgoingValid and its
    // second point's incomingValid are both set. Clearing either one is enough to have that
    // segment searched again.
    r.incomingValid = incomingValid;
    r.outgoingValid = outgoingValid;
    r.kind = kind;
    r.nameByUser = false;
    r.name = getNameForPoint(p);
    return r;
}

// The new start goes in front of the old one, which becomes a via point. With A,B,C and a new S
// the list is S,A,B,C: only S to A is searched, as A to B still has both its flags.
void RoutingEngine::setStartPoint(const P2D& p) {
    RoutePoint r = newPoint(p, true, true, 1);
    if (startFlag) startFlag->setName(QString::fromLatin1(r.name.c_str()));
    if (!points.empty()) {
        points.front().incomingValid = false;
        points.front().kind = 3;
        points.insert(points.begin(), std::move(r));
        updateFlagPois();
    } else {
        points.push_back(std::move(r));
    }
    computeRoute();
    // computeRoute handles events while it waits, so a handler may have changed or emptied the
    // points. The front is therefore looked up afresh.
    placeFlag(startFlag.get(), p, points.empty() ? std::string() : points.front().name, true);
}

// A destination needs a start, so an empty list is left alone. The former destination becomes a
// via point and its stored segments stay usable; only the stretch to the new point is searched.
void RoutingEngine::setEndPoint(const P2D& p) {
    if (points.empty()) return;
    RoutePoint r = newPoint(p, false, true, 2);
    if (destinationFlag) destinationFlag->setName(QString::fromLatin1(r.name.c_str()));
    // Copied first, because r is moved into the list before the flag is placed.
    const std::string name = r.name;
    if (points.size() > 1) {
        points.back().outgoingValid = false;
        points.back().kind = 3;
        points.push_back(std::move(r));
        updateFlagPois();
    } else {
        points.push_back(std::move(r));
    }
    placeFlag(destinationFlag.get(), p, name, true);
    computeRoute();
}

// The new point goes in before the point at index. Index 0 is raised to 1 and index n refused, so
// start and destination keep their places. Both flags of the new point are false, which
// invalidates the two halves of the split segment without touching the neighbours: X put at 2 in
// A,B,C gives A,B,X,C, and A to B is reused.
void RoutingEngine::addIntermediatePoint(int index, const P2D& p) {
    if (index < 0 || index >= pointCount() || pointCount() < 2) return;
    if (index == 0) index = 1;
    points.insert(points.begin() + index, newPoint(p, false, false, 3));
    updateFlagPois();
    computeRoute();
}

// The two neighbours become adjacent, and what they hold leads to or from the removed point.
// Taking B out of A,B,C clears A's outgoing and C's incoming flag, so A to C is searched. This
// must precede the erase, which shifts the indices.
void RoutingEngine::removePoint(int index) {
    if (index < 0 || index >= pointCount()) return;
    if (index > 0) points[std::size_t(index - 1)].outgoingValid = false;
    if (index + 1 < pointCount()) points[std::size_t(index + 1)].incomingValid = false;
    points.erase(points.begin() + index);
    updateFlagPois();
    computeRoute();
}

void RoutingEngine::movePointTo(int index, const P2D& p) {
    if (index < 0 || index >= pointCount()) return;
    RoutePoint& r = points[std::size_t(index)];
    // A shift below 0.1 m counts as no move and starts no search.
    if (straightDistance(r.position, p) < 0.1) return;
    r.set2DPosition(p);
    r.incomingValid = r.outgoingValid = false;
    // A name given by the user survives the move; one found by address is looked up again.
    if (!r.nameByUser) r.name = getNameForPoint(p);
    placeFlag(flagOfPoint(index), p, r.name, true);
    updateFlagPois();
    computeRoute();
}

void RoutingEngine::movePoint(int index, int offset) {
    const int n = pointCount();
    if (index < 0 || index >= n) return;
    const int target = index + offset;
    if (offset < 0) {
        // The start cannot go further up nor the destination further down, but another point may
        // take either place; updateFlagPois then assigns the kinds anew.
        if (index == 0 || target < 0) return;
    } else if (index >= n - 1 || target >= n) {
        return;
    }
    RoutePoint copy = points[std::size_t(index)];
    copy.incomingValid = copy.outgoingValid = false;
    // The erase comes first, so target is the final index. Moving C by -1 in A,B,C,D leaves A,B,D,
    // marks B and gives A,C,B,D, where A to C, C to B and B to D each have a cleared flag.
    points.erase(points.begin() + index);
    // The point that now stands where the moved one was, or at its new
    // place, gets new neighbours.
    RoutePoint& neighbour = points[std::size_t(offset < 0 ? target : index)];
    neighbour.incomingValid = neighbour.outgoingValid = false;
    points.insert(points.begin() + target, std::move(copy));
    updateFlagPois();
    computeRoute();
}

void RoutingEngine::setPointName(int index, const std::string& name, bool byUser) {
    if (index < 0 || index >= pointCount()) return;
    RoutePoint& r = points[std::size_t(index)];
    r.name = name;
    r.nameByUser = byUser;
    if (POI* flag = flagOfPoint(index)) flag->setName(QString::fromLatin1(name.c_str()));
}

// Finds the nearest point, then the side of it on which p lies, and returns an index for
// addIntermediatePoint. With points at x = 0, 10, 20 and p at 12, the nearest is 1; the next is 8
// away and the previous 12, so the result is 2. At the ends the result stays between start and
// destination.
int RoutingEngine::bestInsertIndex(const P2D& p) const {
    const int n = pointCount();
    if (n == 0) return 1;
    int k = 0;
    for (int i = 1; i < n; ++i)
        if (straightDistance(points[std::size_t(i)].position, p) <
            straightDistance(points[std::size_t(k)].position, p))
            k = i;
    if (k == 0) return 1;
    if (k == n - 1) return n - 1;
    const double previous = straightDistance(points[std::size_t(k - 1)].position, p);
    const double next = straightDistance(points[std::size_t(k + 1)].position, p);
    return next > previous ? k : k + 1;
}

// Returns the address nearest to p, or an empty name when there is no connection, second schema,
// cell or near enough row. The tree cells of a 1 km square around p only narrow the query; the
// distance decides.
std::string RoutingEngine::getNameForPoint(const P2D& p) const {
    QElapsedTimer timer;
    timer.start();
    SQLiteConnection* db = features_->connection();
    if (!db || !features_->hasSecondSchema()) return {};
    const std::string schema = features_->secondSchemaName();
    if (!isPlainName(schema)) return {};
    const BBox2D box(P2D(p.x - 500.0, p.y - 500.0), P2D(p.x + 500.0, p.y + 500.0));
    const std::vector<TreeID> cells = features_->treeIdsInBox(box, features_->defaultLevel());
    if (cells.empty()) return {};
    std::string list;
    for (const TreeID& id : cells) {
        if (!list.empty()) list += ',';
        list += std::to_string(id.code());
    }
    const std::string sql =
        "SELECT m.Lat, m.Lon, s.Name, h.Hausnummer, h.Hausnummerzusatz, o.PLZ, o.Ortsname, o.Ortsteil, "
        "o.Zusatz "
        "FROM " +
        schema + ".LCAdressen m JOIN " + schema + ".Strassen s ON s.ID=m.StrassenID JOIN " + schema +
        ".Ortsnamen o ON o.ID=m.OrtsID JOIN " + schema +
        ".Hausnummern h ON h.ID=m.HNrID WHERE m.TreeID IN (" + list + ")";
    // Held until the last row is read. The command and the rows are declared after the lock, so
    // they are destroyed before it is released.
    std::lock_guard<std::recursive_mutex> lock(db->mutex());
    std::unique_ptr<SQLPreparedCommand> cmd(db->prepare(sql.c_str()));
    if (!cmd) return {};
    std::unique_ptr<SQLDataSet> rows(cmd->executeQuery());
    if (!rows) return {};
    const CoordManager* cm = CoordManager::instance();
    // Only addresses nearer than 1000 m count, so a row outside the square may still win.
    double best = 1000.0;
    int count = 0;
    std::string name;
    // Lat and Lon are stored as whole millionths of a degree, 48137000 being 48.137, and the
    // conversion takes the longitude first.
    for (; !rows->isEof(); rows->next(0)) {
        ++count;
        // Grid metres like p, whatever the 2D origin.
        const P2D at = cm->convertGeoTo2D(rows->getInt(1) / 1000000.0, rows->getInt(0) / 1000000.0, false);
        const double d = straightDistance(at, p);
        // Written as a negation so that a distance that is not a number is skipped too.
        if (!(d < best)) continue;
        best = d;
        // A postcode of 0 is a place without one: no number in front.
        const int postcode = rows->getInt(5);
        name = (postcode != 0 ? std::to_string(postcode) + " " : std::string()) + textOf(rows.get(), 6);
        const std::string district = textOf(rows.get(), 7);
        if (!district.empty()) name += " " + district;
        // Number 0: a street's own row, without a house.
        name += ", " + textOf(rows.get(), 2);
        if (rows->getInt(3) != 0) name += " " + std::to_string(rows->getInt(3)) + " " + textOf(rows.get(), 4);
    }
    if (RoutingLite::logging())
        std::fprintf(stderr, "getNameForPoint needed %lf s and found %d potential hits.\n",
                     double(timer.nsecsElapsed()) / 1e9, count);
    return name;
}

// ----------------------------------------------------------------- markers

std::unique_ptr<POI> RoutingEngine::makeFlag(const QString& picture) const {
    // The flag starts hidden and without a position; placeFlag supplies both.
    auto flag = std::make_unique<POI>(0, 2);  // a 2D picture, no 3D sign
    flag->setPicFileName(2, picture);
    flag->setBorderType(2, 0);
    flag->setArrowType(0);
    flag->setScaleFactor(2, markerSize);
    flag->picOffset = markerOffset;
    flag->setVisible(false);
    if (DispManager* display = GeoObjectManager::instance()->display2D())
        flag->addDrawablesTo(display, markerRenderQueue);
    return flag;
}

// Points are kept in grid coordinates, flags relative to the 2D origin, hence the subtraction;
// onFlagPoiMoved adds the origin back. A null flag is ignored, so the result of flagOfPoint can be
// passed unchecked.
void RoutingEngine::placeFlag(POI* flag, const P2D& grid, const std::string& name, bool shown) {
    if (!flag) return;
    flag->setPosition2D(CoordManager::instance()->subtractOrigin(grid));
    flag->setName(QString::fromLatin1(name.c_str()));
    flag->setVisible(shown);
}

// Via flag k belongs to point k + 1: with four points, 1 and 2 have via flags 0 and 1, and 3 has
// the destination flag. Index 0 is tested first, so a lone point gets the start flag.
POI* RoutingEngine::flagOfPoint(int index) const {
    if (index == 0) return startFlag.get();
    if (index == pointCount() - 1) return destinationFlag.get();
    if (index > 0 && std::size_t(index - 1) < viaFlags.size()) return viaFlags[std::size_t(index - 1)].get();
    return nullptr;
}

// The offset is also remembered for flags made later and handed to the drawing of finished lines,
// so that all of them sit alike.
void RoutingEngine::setMarkerOffset(const V2D& offset) {
    markerOffset = offset;
    PathDrawable2D::setFlagOffset(offset);
    for (POI* flag : {startFlag.get(), destinationFlag.get()})
        if (flag) flag->picOffset = offset;
    for (const std::unique_ptr<POI>& flag : viaFlags) flag->picOffset = offset;
}

void RoutingEngine::createFlagPois() {
    if (!startFlag) startFlag = makeFlag(QString::fromLatin1(PathDrawable2D::kStartFlagPicture));
    if (!destinationFlag) destinationFlag = makeFlag(QString::fromLatin1(PathDrawable2D::kDestinationFlagPicture));
    // Finished routed lines show the same numbered via flags as the routing.
    PathDrawable2D::setViaFlagPicture([this](int number) {
        // The callback holds this controller, which must therefore outlive its use.
        const QString file = markerFolder + QStringLiteral("flag_yellow_%1.tif").arg(number);
        makeNumberedFlagIcon(markerFolder, file, number);
        // makeNumberedFlagIcon returns true even when it wrote nothing, so the file itself is
        // checked and the plain via picture used in its place.
        return QFileInfo::exists(file) ? QFile::encodeName(file).toStdString()
                                       : std::string(PathDrawable2D::kViaFlagPicture);
    });
}

// Brings kinds, names, positions and visibility of the flags in line with the points; call it
// after each change to the list and before computeRoute, which may handle events.
void RoutingEngine::updateFlagPois() {
    const int n = pointCount();
    if (n == 0) {
        if (startFlag) startFlag->setVisible(false);
        return;
    }
    points[0].kind = 1;
    placeFlag(startFlag.get(), points[0].position, points[0].name, true);
    for (int i = 1; i <= n - 2; ++i) {
        RoutePoint& r = points[std::size_t(i)];
        r.kind = 3;
        // Via flags are created on demand and afterwards only hidden, so the flag at i - 1 keeps
        // the picture with number i.
        if (std::size_t(i - 1) >= viaFlags.size()) {
            const QString file = markerFolder + QStringLiteral("flag_yellow_%1.tif").arg(i);
            makeNumberedFlagIcon(markerFolder, file, i);
            viaFlags.push_back(makeFlag(file));
        }
        placeFlag(viaFlags[std::size_t(i - 1)].get(), r.position, r.name, true);
    }
    // n points have n - 2 via points, so with n = 3 flag 0 stays visible and those from 1 on are
    // hidden.
    if (n >= 2)
        for (std::size_t k = std::size_t(n - 2); k < viaFlags.size(); ++k) viaFlags[k]->setVisible(false);
    if (n > 1) {
        points.back().kind = 2;
        placeFlag(destinationFlag.get(), points.back().position, points.back().name, true);
    } else if (destinationFlag) {
        destinationFlag->setVisible(false);
    }
}

bool RoutingEngine::makeNumberedFlagIcon(const QString& folder, const QString& file, int number) {
    // The product names the folder: it must be a single folder directly
    // below the common application-data folder, nothing above or beside it.
    const QString base = QDir::cleanPath(Product::getCommonAppDataDir());
    // Cleaning resolves ".." and trailing slashes before the comparison. With a base of /common,
    // /common/x is accepted, while /common/x/y and /common/../x are refused because their parent
    // is not the base.
    const QString clean = QDir::cleanPath(folder);
    const QFileInfo info(clean);
    const QString component = info.fileName();
    if (base.isEmpty() || QDir::cleanPath(info.path()) != base || component.isEmpty() || component == "." ||
        component == ".." || component.contains(QLatin1Char('\\')) || component.contains(QLatin1Char(':')))
        return true;
    if (QDir::cleanPath(QFileInfo(file).path()) != clean) return true;
    if (!QDir().mkpath(clean)) return true;
    // An existing picture is kept, so a changed font size or text rectangle does not alter numbers
    // already drawn.
    if (QFileInfo::exists(file)) return true;

    QImage image(QStringLiteral("data/flag_yellow.tif"));
    if (image.isNull()) {
        // Without the base picture the number goes on a transparent image just large enough for
        // the text rectangle: x 10, y 5, width 30 and height 20 give 40 by 25.
        image = QImage(markerTextRect[0] + markerTextRect[2], markerTextRect[1] + markerTextRect[3],
                       QImage::Format_ARGB32);
        image.fill(Qt::transparent);
    }
    {
        // The painter lives in its own block because it must have finished with the image before
        // that is saved.
        QPainter painter(&image);
        QFont font = painter.font();
        font.setPixelSize(std::max(1, int(markerFontSize)));
        painter.setFont(font);
        painter.drawText(QRect(markerTextRect[0], markerTextRect[1], markerTextRect[2], markerTextRect[3]),
                         Qt::AlignHCenter | Qt::AlignVCenter, QString::number(number));
    }
    // Written whole or not at all: a half-written picture would be kept.
    QSaveFile out(file);
    // Without commit the QSaveFile discards its data, so after a failure no file stands in the way
    // of the next attempt.
    if (out.open(QIODevice::WriteOnly) && image.save(&out, "TIFF")) out.commit();
    return true;
}

// Hidden flags are included, and the order is start, destination, vias, not that of the route. The
// controller keeps ownership of the pointers.
std::vector<POI*> RoutingEngine::flagPois() const {
    std::vector<POI*> out;
    if (startFlag) out.push_back(startFlag.get());
    if (destinationFlag) out.push_back(destinationFlag.get());
    for (const auto& f : viaFlags) out.push_back(f.get());
    return out;
}

std::vector<POI*> RoutingEngine::selectedFlagPois() const {
    std::vector<POI*> out;
    for (POI* f : flagPois())
        if (f->isSelected()) out.push_back(f);
    return out;
}

POI* RoutingEngine::flagPoiForObject(const void* drawable) const {
    if (!drawable) return nullptr;
    // Hidden flags are passed over, as they keep their drawables while out of use.
    for (POI* f : flagPois())
        if (f->isVisible() && static_cast<const void*>(f->drawable2D()) == drawable) return f;
    return nullptr;
}

void RoutingEngine::deselectFlagPois() {
    for (POI* f : flagPois()) f->setSelected(false);
}

// Translates the selected flag into a point index, the reverse of flagOfPoint. If several are
// selected, the start wins, then the destination, then the lowest via.
int RoutingEngine::selectedPointIndex() const {
    if (startFlag && startFlag->isSelected()) return 0;
    if (destinationFlag && destinationFlag->isSelected()) return pointCount() - 1;
    for (std::size_t k = 0; k < viaFlags.size(); ++k)
        if (viaFlags[k]->isSelected()) return int(k) + 1;
    return -1;
}

// The flag already stands at its new place while the point still has the old position; movePointTo
// compares the two and reroutes.
void RoutingEngine::onFlagPoiMoved() {
    const int index = selectedPointIndex();
    if (index < 0) return;
    POI* flag = flagOfPoint(index);
    if (!flag) return;
    movePointTo(index, CoordManager::instance()->addOrigin(flag->position2D()));
}

void RoutingEngine::removeSelectedPoint() {
    const int index = selectedPointIndex();
    if (index >= 0) removePoint(index);
}
