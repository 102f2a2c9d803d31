/*
 * Turns the XML events of a KML document into POI and Path objects. The handler appends each
 * element to a flat node store, where parents and children refer to each other by index. When an
 * outermost Placemark closes, its objects are built into the shared context and its nodes are
 * dropped, so memory does not grow with the number of placemarks. buildKmlObjects runs after the
 * parse, on the same store and context, and walks what is left. The created objects are raw
 * pointers that the caller must hand on or delete.
 */
#include "LCGeoObj/ImportExport/KmlReader.h"

#include "LCGeoObj/GeoPositionCheck.h"
#include "LCGeoObj/POI.h"
#include "LCGeoObj/Path.h"
#include "geometry/core/NumberText.h"

#include <cmath>

// ------------------------------------------------------------------ store

int KmlNodeStore::firstChild(int index, const QString& childName) const {
    // Names are compared as they stand in the document, prefix and case included. -1 means none,
    // and the result must be checked before it is used as an index.
    for (int c : nodes[static_cast<std::size_t>(index)].children)
        if (element(c)->name == childName) return c;
    return -1;
}

int KmlNodeStore::lastChild(int index, const QString& childName) const {
    const auto& children = nodes[static_cast<std::size_t>(index)].children;
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if (element(*it)->name == childName) return *it;
    return -1;
}

QString KmlNodeStore::childText(int index, const QString& childName) const {
    const int c = firstChild(index, childName);
    return c < 0 ? QString() : element(c)->text;
}

void KmlBuildContext::scheduleChildren(const KmlNodeStore& store, int node) {
    const auto& children = store.nodes[static_cast<std::size_t>(node)].children;
    // Pushed in reverse, since the stack hands out the last entry first: children 4, 7, 9 go on as
    // 9, 7, 4 and are built as 4, 7, 9.
    for (auto it = children.rbegin(); it != children.rend(); ++it) schedule(*it);
}

// --------------------------------------------------------------- elements

bool KmlFormatBase::build(const KmlNodeStore& store, int node, KmlBuildContext& ctx) {
    ctx.scheduleChildren(store, node);
    return true;
}

bool KmlFormatBase::elementClosed(KmlNodeStore&, int) { return true; }

bool KmlFormatBase::pointCoordinates(const KmlNodeStore&, int, double&, double&, double&, bool*) const {
    return false;
}

bool KmlFormatGeometry::pointCoordinates(const KmlNodeStore& store, int node, double& x, double& y, double& z,
                                         bool* hasZ) const {
    const int c = store.firstChild(node, QStringLiteral("coordinates"));
    return c >= 0 && KmlTokenizer::numbers(store.element(c)->text, x, y, z, hasZ);
}

bool KmlFormatStyle::elementClosed(KmlNodeStore& store, int node) {
    const auto it = attributes.find(QStringLiteral("id"));
    // The entry is a node index, valid only while that node is stored; endElement removes the
    // entries of dropped nodes. A later style with the same id replaces the earlier one.
    if (it != attributes.end()) store.styles.insert(it->second, node);
    return true;
}

bool KmlFormatContainer::build(const KmlNodeStore& store, int node, KmlBuildContext& ctx) {
    // The folder is current while its children are built; the objects still
    // land at the top level of the project.
    ctx.scheduleRestore(ctx.currentFolder);
    // The restore entry went on the stack first, so it lies below the children and is taken only
    // after they and their descendants are done.
    ctx.currentFolder = node;
    ctx.scheduleChildren(store, node);
    return true;
}

namespace {

// Kinds of geometry elements.
enum GeometryKind {
    kNone = 0,
    kPoint = 1,
    kLineString = 2,
    kLinearRing = 3,
    kPolygon = 4,
    kMulti = 5,
    kModel = 6
};

GeometryKind kindOf(const QString& name) {
    if (name == QLatin1String("Point")) return kPoint;
    if (name == QLatin1String("LineString")) return kLineString;
    if (name == QLatin1String("LinearRing")) return kLinearRing;
    if (name == QLatin1String("Polygon")) return kPolygon;
    if (name == QLatin1String("MultiGeometry")) return kMulti;
    if (name == QLatin1String("Model")) return kModel;
    return kNone;
}

// Visible unless a `visible` child says otherwise: "1" and "true" keep it.
bool visibleOf(const KmlNodeStore& store, int node) {
    const int c = store.firstChild(node, QStringLiteral("visible"));
    if (c < 0) return true;
    // Blanks around the value are ignored, but other text hides the object, an empty element or
    // "True" included.
    const QString v = store.element(c)->text.trimmed();
    return v == QLatin1String("1") || v == QLatin1String("true");
}

}  // namespace

bool KmlFormatPlacemark::build(const KmlNodeStore& store, int node, KmlBuildContext& ctx) {
    int geometry = -1;
    for (int c : store.nodes[static_cast<std::size_t>(node)].children)
        if (kindOf(store.element(c)->name) != kNone) {
            geometry = c;
            break;
        }
    if (geometry < 0) return true;
    const QString placemarkName = store.childText(node, QStringLiteral("name"));
    const bool visible = visibleOf(store, node);
    // The time of a point placemark: TimeStamp/when (other programs write it).
    QDateTime when;
    if (const int stamp = store.firstChild(node, QStringLiteral("TimeStamp")); stamp >= 0)
        when = QDateTime::fromString(store.childText(stamp, QStringLiteral("when")).trimmed(),
                                     Qt::ISODateWithMs);
    // A MultiGeometry's parts, nested ones included, in document order;
    // walked with a stack of its own.
    std::vector<int> pending{geometry};
    while (!pending.empty()) {
        const int g = pending.back();
        pending.pop_back();
        // A MultiGeometry is replaced by its parts in reverse: for A, (B, C), D the calls to
        // buildGeometry come as A, B, C, D.
        if (kindOf(store.element(g)->name) == kMulti) {
            const auto& parts = store.nodes[static_cast<std::size_t>(g)].children;
            for (auto it = parts.rbegin(); it != parts.rend(); ++it) pending.push_back(*it);
            continue;
        }
        buildGeometry(store, g, placemarkName, visible, when, ctx);
    }
    return true;
}

void KmlFormatPlacemark::buildGeometry(const KmlNodeStore& store, int geometry, const QString& placemarkName,
                                       bool visible, const QDateTime& when, KmlBuildContext& ctx) const {
    const GeometryKind kind = kindOf(store.element(geometry)->name);
    if (kind == kPoint) {
        double x = 0, y = 0, z = 0;
        bool hasZ = false;
        if (!store.element(geometry)->pointCoordinates(store, geometry, x, y, z, &hasZ)) return;
        if (!geocheck::validPosition(x, y)) return;  // off the globe: no point
        auto* poi = new POI(1, 1);
        poi->setGeoPosition(P2D(x, y));
        if (hasZ) poi->setHeight(z);
        if (when.isValid()) poi->setDateTime(when);
        poi->setText(2, placemarkName);
        poi->setName(placemarkName);
        poi->setVisible(visible);
        ctx.created.push_back(poi);
    } else if (kind == kLineString || kind == kLinearRing) {
        const int c = store.lastChild(geometry, QStringLiteral("coordinates"));
        if (c < 0) return;
        const QStringList tuples = KmlTokenizer::tuples(store.element(c)->text);
        auto* path = new Path(Path::kLine);
        for (const QString& t : tuples) {
            double x = 0, y = 0, z = 0;
            bool hasZ = false;
            // A tuple without two numbers, or off the globe, gives no point.
            if (!KmlTokenizer::numbers(t, x, y, z, &hasZ) || !geocheck::validPosition(x, y)) continue;
            PathPoint p;
            p.setGeoPosition(x, y);
            if (hasZ) p.setHeight(z);
            path->addPoint(p, true);
        }
        // One usable point is enough to keep the path. Without one it is deleted here, as the
        // context does not hold the pointer yet.
        if (path->pointCount() == 0) {
            delete path;
            return;
        }
        path->pointsChanged();
        path->setName(placemarkName);
        path->setVisible(visible);
        ctx.created.push_back(path);
    }
    // Polygons, models and anything else make nothing.
}

// Names outside the table get the plain base element, which keeps text and attributes and passes a
// build on to its children; "coordinates", "name" and "MultiGeometry" are handled that way. The
// result is never null.
std::unique_ptr<KmlFormatBase> KmlElementFactories::create(const QString& name) {
    using Maker = std::unique_ptr<KmlFormatBase> (*)();
    static const QHash<QString, Maker> table = {
        {QStringLiteral("Placemark"), [] { return std::unique_ptr<KmlFormatBase>(new KmlFormatPlacemark); }},
        {QStringLiteral("Point"), [] { return std::unique_ptr<KmlFormatBase>(new KmlFormatGeometry); }},
        {QStringLiteral("LineString"), [] { return std::unique_ptr<KmlFormatBase>(new KmlFormatGeometry); }},
        {QStringLiteral("LinearRing"), [] { return std::unique_ptr<KmlFormatBase>(new KmlFormatGeometry); }},
        {QStringLiteral("Polygon"), [] { return std::unique_ptr<KmlFormatBase>(new KmlFormatGeometry); }},
        {QStringLiteral("Style"), [] { return std::unique_ptr<KmlFormatBase>(new KmlFormatStyle); }},
        {QStringLiteral("Folder"), [] { return std::unique_ptr<KmlFormatBase>(new KmlFormatContainer); }},
        {QStringLiteral("Document"), [] { return std::unique_ptr<KmlFormatBase>(new KmlFormatContainer); }},
    };
    const auto it = table.constFind(name);
    return it == table.constEnd() ? std::make_unique<KmlFormatBase>() : (*it)();
}

// -------------------------------------------------------------- tokenizer

namespace {

bool numberChar(QChar c) {
    const char16_t u = c.unicode();
    return (u >= '0' && u <= '9') || u == '+' || u == '-' || u == 'E' || u == 'e' || u == '.';
}

QStringList tokens(const QString& text, bool withComma) {
    QStringList out;
    qsizetype start = -1;
    // The index runs one past the end so that a token reaching the last character is closed too;
    // the size test in front keeps text[i] in range.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const bool in =
            i < text.size() && (numberChar(text[i]) || (withComma && text[i] == QLatin1Char(',')));
        if (in && start < 0)
            start = i;
        else if (!in && start >= 0) {
            out.append(text.mid(start, i - start));
            start = -1;
        }
    }
    return out;
}

// Being made of number characters does not make a token a number: a lone "-" fails here, as does a
// value that is not finite. out is written only on success.
bool finiteNumber(const QString& token, double& out) {
    const QByteArray latin = token.toLatin1();
    double v = 0;
    if (!kex::num::parseDouble(std::string_view(latin.constData(), static_cast<std::size_t>(latin.size())),
                               v) ||
        !std::isfinite(v))
        return false;
    out = v;
    return true;
}

}  // namespace

// The comma stays inside a token: "8,50,120 9,51" gives the two tuples "8,50,120" and "9,51".
QStringList KmlTokenizer::tuples(const QString& text) { return tokens(text, true); }

// The outputs change only on success. "8,50" gives z 0 and hasZ false, "8,50,120" gives z 120 and
// hasZ true. Numbers after the third are ignored, but a third one that cannot be read rejects the
// whole text.
bool KmlTokenizer::numbers(const QString& text, double& x, double& y, double& z, bool* hasZ) {
    const QStringList n = tokens(text, false);
    if (n.size() < 2) return false;
    double a = 0, b = 0, c = 0;
    if (!finiteNumber(n[0], a) || !finiteNumber(n[1], b)) return false;
    const bool third = n.size() >= 3;
    if (third && !finiteNumber(n[2], c)) return false;
    x = a, y = b, z = third ? c : 0.0;
    if (hasZ) *hasZ = third;
    return true;
}

// ---------------------------------------------------------------- handler

bool KmlFormatQtXmlHandler::startElement(const QString& qualifiedName,
                                         const QXmlStreamAttributes& attributes) {
    const int index = static_cast<int>(store_.nodes.size());
    // The test applies to the outermost element and ignores a prefix. A wrong root does not stop
    // the parse, but it keeps endElement from building anything; the caller asks for it
    // afterwards.
    if (current_ < 0 && store_.root < 0 && XmlSaxHandler::localName(qualifiedName) != QLatin1String("kml"))
        wrongRoot_ = true;
    // Counts nesting, so that a placemark inside another does not trigger a build of its own.
    if (qualifiedName == QLatin1String("Placemark")) ++openPlacemarks_;
    KmlNode node;
    node.element = KmlElementFactories::create(qualifiedName);
    node.element->name = qualifiedName;
    for (const QXmlStreamAttribute& a : attributes)
        node.element->attributes[XmlSaxHandler::localName(a.qualifiedName()).toString()] =
            a.value().toString();
    node.parent = current_;
    // Appending may move the nodes, so the parent is looked up by index afterwards instead of
    // through a reference kept from before.
    store_.nodes.push_back(std::move(node));
    if (current_ < 0)
        store_.root = index;
    else
        store_.nodes[static_cast<std::size_t>(current_)].children.push_back(index);
    current_ = index;
    return true;
}

bool KmlFormatQtXmlHandler::characters(const QString& text) {
    if (current_ < 0) return true;
    // The blanks between the children of a container are not kept: they
    // would grow with the document.
    if (!store_.nodes[static_cast<std::size_t>(current_)].children.empty() && text.trimmed().isEmpty())
        return true;
    store_.element(current_)->text += text;
    return true;
}

bool KmlFormatQtXmlHandler::endElement(const QString&) {
    if (current_ < 0) return true;
    const int closed = current_;
    store_.element(closed)->elementClosed(store_, closed);
    current_ = store_.nodes[static_cast<std::size_t>(closed)].parent;
    // The count drops only when a Placemark closes, thanks to the order of the two conditions.
    // With one nested in another it goes from 2 to 1 and returns; the outer one then brings it to
    // 0.
    if (store_.element(closed)->name != QLatin1String("Placemark") || --openPlacemarks_ > 0) return true;
    // An outermost placemark: built now, then its nodes (all after it in
    // the store, since it was the last element still open among them) go.
    if (!wrongRoot_) store_.element(closed)->build(store_, closed, built_);
    // current_ is the parent by now, and the closed node is its last child, so pop_back removes
    // the right link.
    if (current_ >= 0)
        store_.nodes[static_cast<std::size_t>(current_)].children.pop_back();
    else
        store_.root = -1;
    // If the placemark was node 5 with nodes up to 12 below it, 5 to 12 go and the next element
    // becomes node 5 again.
    store_.nodes.resize(static_cast<std::size_t>(closed));
    // Because indices are reused, a style entry left pointing at a dropped node would soon name a
    // different element. Styles stored before the placemark have lower indices and stay.
    for (auto it = store_.styles.begin(); it != store_.styles.end();)
        it = it.value() >= closed ? store_.styles.erase(it) : std::next(it);
    return true;
}

// ------------------------------------------------------------- build pass

void buildKmlObjects(const KmlNodeStore& store, KmlBuildContext& ctx) {
    // No root is left when nothing was parsed or the root itself was a placemark.
    if (store.root < 0) return;
    ctx.stack.clear();
    ctx.schedule(store.root);
    while (!ctx.stack.empty()) {
        // Copied, since pop_back ends the entry and build may push new ones onto the same stack.
        const KmlBuildContext::Work w = ctx.stack.back();
        ctx.stack.pop_back();
        if (w.restore) {
            ctx.currentFolder = w.folder;
            continue;
        }
        store.element(w.node)->build(store, w.node, ctx);
    }
}
