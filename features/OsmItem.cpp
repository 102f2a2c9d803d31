/*
 * Loads, saves, describes and measures the nodes of the route tree. readTourData builds one
 * OsmItem per record from the stream, and writeTourData writes the items back in the same field
 * order; both call prepare first so that the encoding agrees. The pair type and relationId tells
 * the nodes apart: both nonzero is a route, a type alone is a category, and type 0 is a root.
 * infoText and data branch on that pair, while loadBoxes fills the rectangles that intersects
 * tests.
 */
#include "features/OsmItem.h"

#include <QDataStream>
#include <QFile>
#include <QFontMetrics>
#include <QSaveFile>

#include <memory>

#include "UtilsLib/SQLiteConnection.h"
#include "features/FeatureManager.h"

namespace {

const char* const kHeader = "OSM Rad- und Wandertouren";

// Smallest route record on disk: id, eight empty texts, type, box, box count.
constexpr qint64 kMinRecordBytes = 4 + 8 * 4 + 4 + 4 * 8 + 4;
constexpr qint64 kBoxBytes = 4 * 8;

// Has to run before the first value is transferred, since the settings decide the bytes. With
// double precision the float operators also transfer 8 bytes, so the version number in the header
// takes 8, not 4.
void prepare(QDataStream& stream) {
    stream.setVersion(QDataStream::Qt_4_8);
    stream.setByteOrder(QDataStream::BigEndian);
    stream.setFloatingPointPrecision(QDataStream::DoublePrecision);
}

qint64 bytesLeft(const QDataStream& stream) {
    QIODevice* d = stream.device();
    return d ? d->bytesAvailable() : 0;
}

// The coordinates come as min x, min y, max x, max y, the order of writeBox. Stream errors are not
// reported here; readRecord looks at the status afterwards.
BBox2D readBox(QDataStream& stream) {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    stream >> x1 >> y1 >> x2 >> y2;
    return BBox2D(P2D(x1, y1), P2D(x2, y2));
}

void writeBox(QDataStream& stream, const BBox2D& b) { stream << b.min.x << b.min.y << b.max.x << b.max.y; }

// A text of a single character is treated like an empty one, the same threshold that updateText
// uses for the name.
bool counts(const QString& s) { return s.size() > 1; }

QString esc(const QString& s) { return s.toHtmlEscaped(); }

}  // namespace

OsmItem::OsmItem() : QTreeWidgetItem(0) {}

OsmItem::OsmItem(QDataStream& stream) : QTreeWidgetItem(0) {
    ok_ = readRecord(stream);
    if (!ok_) {
        // Nothing of a damaged record is kept.
        relationId = type = 0;
        name = reference = searchKey = description = operatorName = from = to = symbol = QString();
        box = BBox2D();
        boxes.clear();
    }
    updateText();
}

OsmItem::~OsmItem() = default;

// The texts are read straight into the members, so a false result can leave some of them filled;
// the constructor clears them in that case.
bool OsmItem::readRecord(QDataStream& stream) {
    // The minimum is 4 + 32 + 4 + 32 + 4 = 76 bytes, as an empty QString still takes its 4-byte
    // length.
    if (bytesLeft(stream) < kMinRecordBytes) return false;
    qint32 id = 0, t = 0, n = 0;
    stream >> id >> name >> reference >> searchKey >> operatorName >> description >> from >> to >> symbol >>
        t;
    if (stream.status() != QDataStream::Ok) return false;
    const BBox2D whole = readBox(stream);
    stream >> n;
    // The box count is checked before reserve, so a damaged number cannot ask for a huge
    // allocation. Dividing the bytes left avoids an overflowing product: with 100 bytes left, 100
    // / 32 allows at most 3 boxes.
    if (stream.status() != QDataStream::Ok || n < 0 || qint64(n) > bytesLeft(stream) / kBoxBytes)
        return false;
    relationId = id;
    type = t;
    box = BBox2D();
    boxes.clear();
    boxes.reserve(size_t(n));
    for (qint32 i = 0; i < n; ++i) boxes.push_back(readBox(stream));
    if (stream.status() != QDataStream::Ok) return false;
    // An item without boxes keeps the empty box (the written one is empty too).
    if (n > 0) box = whole;
    return true;
}

// The order must stay that of readRecord; note that operatorName goes before description, unlike
// in the class declaration.
void OsmItem::writeTo(QDataStream& stream) const {
    stream << qint32(relationId) << name << reference << searchKey << operatorName << description << from
           << to << symbol << qint32(type);
    writeBox(stream, box);
    stream << qint32(boxes.size());
    for (const BBox2D& b : boxes) writeBox(stream, b);
}

void OsmItem::updateText() { setText(0, name.size() >= 2 ? name : reference); }

// Keeps the result within 14 to 19, so that subtracting 14 gives a valid table index: 15 stays 15,
// while 0 and 20 become 17.
int OsmItem::categoryOf(int t) { return t >= 14 && t <= 19 ? t : 17; }

namespace {

// Per category 14-19: the kind of route, the group name and the icon.
struct Category {
    const char* kind;
    const char* group;
    const char* icon;
};
// The position is the key: entry i belongs to type 14 + i, so entries cannot be reordered. The
// macro only marks the texts for translation; tr looks them up at each call.
const Category kCategories[6] = {
    {QT_TRANSLATE_NOOP("OsmItem", "Wanderweg"), QT_TRANSLATE_NOOP("OsmItem", "Lokale / Sonstige Wanderwege"),
     "wanderweg_lokal.png"},
    {QT_TRANSLATE_NOOP("OsmItem", "Regionaler Wanderweg"),
     QT_TRANSLATE_NOOP("OsmItem", "Regionale Wanderwege"), "wanderweg_regional.png"},
    {QT_TRANSLATE_NOOP("OsmItem", "Überregionaler Wanderweg"),
     QT_TRANSLATE_NOOP("OsmItem", "Überregionale Wanderwege"), "wanderweg_ueberregional.png"},
    {QT_TRANSLATE_NOOP("OsmItem", "Radweg"), QT_TRANSLATE_NOOP("OsmItem", "Lokale / sonstige Radwege"),
     "radweg_lokal.png"},
    {QT_TRANSLATE_NOOP("OsmItem", "Regionaler Radweg"), QT_TRANSLATE_NOOP("OsmItem", "Regionale Radwege"),
     "radweg_regional.png"},
    {QT_TRANSLATE_NOOP("OsmItem", "Überregionaler Radweg"),
     QT_TRANSLATE_NOOP("OsmItem", "Überregionale Radwege"), "radweg_ueberregional.png"},
};

const Category& category(int type) { return kCategories[OsmItem::categoryOf(type) - 14]; }

}  // namespace

QString OsmItem::kindText(int t) { return tr(category(t).kind); }
QString OsmItem::groupText(int t) { return tr(category(t).group); }
QString OsmItem::iconName(int t) { return QString::fromLatin1(category(t).icon); }

QString OsmItem::infoText() const {
    QString t;
    if (type != 0 && relationId != 0) {
        t += kindText(type);
        if (counts(name)) t += QStringLiteral(" <b>\"") + esc(name) + QStringLiteral("\"</b>");
        t += QStringLiteral("<br>");
        t += tr("Kürzel:") + QLatin1Char(' ') + esc(reference) + QStringLiteral("<br>");
        t += QStringLiteral("<br>");
        if (counts(symbol)) t += tr("Symbol:") + QLatin1Char(' ') + esc(symbol);
        t += QStringLiteral("<br>");
        if (counts(from)) t += tr("von") + QStringLiteral(" %1 ").arg(esc(from));
        if (counts(to)) t += tr("nach") + QLatin1Char(' ') + esc(to);
        t += QStringLiteral("<br>");
        if (counts(operatorName)) t += tr("Betreiber:") + QStringLiteral(" %1<br>").arg(esc(operatorName));
        if (counts(description)) t += QStringLiteral("<i>%1</i>").arg(esc(description));
    } else if (type != 0) {
        // A category node counts its direct children, which are its routes.
        t = QStringLiteral("%1 %2").arg(childCount()).arg(groupText(type));
    } else {
        // A root counts its grandchildren, because the categories stand between it and the routes.
        // Its relationId only chooses the wording here.
        int sum = 0;
        for (int i = 0; i < childCount(); ++i) sum += child(i)->childCount();
        t = (relationId != 0 ? tr("%1 Wanderwege") : tr("%1 Radwege")).arg(sum);
    }
    return t;
}

// A root has type 0, which categoryOf maps to 17, so it shows the icon of that category.
QIcon OsmItem::icon() const {
    return QIcon(FeatureManager::instance()->dataPath(QStringLiteral("Features/Icons/") + iconName(type)));
}

// The overall box rejects distant routes before the single boxes are looked at. It must therefore
// enclose all of them, or hits would be missed.
bool OsmItem::intersects(const BBox2D& region) const {
    if (boxes.empty() || box.isDisjoint(region)) return false;
    for (const BBox2D& b : boxes)
        if (!b.isDisjoint(region)) return true;
    return false;
}

void OsmItem::loadBoxes() {
    box = BBox2D();
    SQLiteConnection* db = FeatureManager::instance()->connection();
    if (!db) return;
    std::unique_ptr<SQLPreparedCommand> q(
        db->prepare("SELECT minx,miny,maxx,maxy FROM RelationBBox WHERE relation_Id = ?"));
    if (!q) return;
    q->bindInt(0, relationId);
    // rows is declared after q and so is destroyed first, before the command that produced it.
    std::unique_ptr<SQLDataSet> rows(q->executeQuery());
    if (!rows) return;
    for (; !rows->isEof(); rows->next(0)) {
        const BBox2D b(P2D(rows->getFloat(0), rows->getFloat(1)), P2D(rows->getFloat(2), rows->getFloat(3)));
        // Growing the overall box with each row keeps it enclosing every box appended here, as
        // intersects needs.
        box.add(b);
        boxes.push_back(b);
    }
}

// Only the height is replaced. With a font height of 20, a route row gets int(24.62) = 24 pixels
// and a category or root row int(36.92) = 36.
QVariant OsmItem::data(int column, int role) const {
    if (role != Qt::SizeHintRole) return QTreeWidgetItem::data(column, role);
    QSize size = QTreeWidgetItem::data(column, role).toSize();
    const double factor = type != 0 && relationId != 0 ? 1.231 : 1.846;
    size.setHeight(int(QFontMetrics(font(column)).height() * factor));
    return size;
}

// ------------------------------------------------------------ the cache file

TourDataStatus readTourData(QIODevice& device, std::vector<std::unique_ptr<OsmItem>>& items) {
    QDataStream stream(&device);
    prepare(stream);
    QString header;
    float version = 0;
    qint32 count = 0;
    stream >> header >> version >> count;
    if (stream.status() != QDataStream::Ok || count < 0) return TourDataStatus::Damaged;
    // A count the bytes left cannot hold is damage, not a reason to loop.
    if (qint64(count) > bytesLeft(stream) / kMinRecordBytes) return TourDataStatus::Damaged;
    for (qint32 i = 0; i < count; ++i) {
        auto item = std::make_unique<OsmItem>(stream);
        if (!item->ok()) return TourDataStatus::Damaged;
        // Items are appended as soon as they are read, which is why the records ahead of a damaged
        // one remain with the caller.
        items.push_back(std::move(item));
    }
    return TourDataStatus::Complete;
}

TourDataStatus readTourData(const QString& path, std::vector<std::unique_ptr<OsmItem>>& items) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return TourDataStatus::Missing;
    return readTourData(file, items);
}

bool writeTourData(const QString& path, const std::vector<const OsmItem*>& items) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    QDataStream stream(&file);
    prepare(stream);
    qint32 count = 0;
    // The count stands ahead of the records, so this loop must use the same condition as the
    // writing loop below.
    for (const OsmItem* item : items)
        if (item && item->hasBoxes()) ++count;
    stream << QString::fromLatin1(kHeader) << 1.0f << count;
    for (const OsmItem* item : items)
        if (item && item->hasBoxes()) item->writeTo(stream);
    // QSaveFile writes to a temporary file and replaces the target only in commit. After a stream
    // error commit is skipped and an existing file stays as it was.
    return stream.status() == QDataStream::Ok && file.commit();
}
