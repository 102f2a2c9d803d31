/*
 * Keeps the ordered list of maps with the selected one, and deletes cached tiles that an update
 * file names. Maps are identified by key when added but by title when looked up or reordered, and
 * the list, selection and changed flag share one lock. Services come from an installable factory
 * or are plain base objects, and the manager at the end finds them by name.
 */
#include "app/mapservices/MapTileService.h"

#include "app/Paths.h"
#include "app/mapservices/RemoteTiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <atomic>

namespace {

// The real path of a map-update entry below `realRoot`, or empty when the
// entry is absolute, steps up, or its real path is not strictly below the
// root.
QString entryTarget(const QString& realRoot, QString entry) {
    entry = toSlashes(entry);
    // Refuses absolute paths, including those with a drive such as "C:/x".
    if (entry.isEmpty() || entry.startsWith(QLatin1Char('/')) ||
        (entry.size() >= 2 && entry[1] == QLatin1Char(':')))
        return QString();
    // Empty steps vanish, so "a//b/" is read as "a/b", while "a/../b" is refused outright.
    const QStringList steps = entry.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (steps.isEmpty() || steps.contains(QStringLiteral(".."))) return QString();
    const QFileInfo info(realRoot + QLatin1Char('/') + steps.join(QLatin1Char('/')));
    // The canonical path has its links resolved, so a link inside the folder that leads elsewhere
    // fails the check below. It is empty when nothing exists there. The entry "." resolves to the
    // root itself and is refused, or it would delete the whole map folder.
    const QString real = info.canonicalFilePath();
    if (real.isEmpty() || real == realRoot || !isPathBelow(real, realRoot)) return QString();
    return real;
}

}  // namespace

MapTileService::MapTileService() = default;

MapTileService::~MapTileService() = default;

// The caller must hold lock_.
std::shared_ptr<Map> MapTileService::findLocked(const std::string& key) const {
    for (const auto& m : maps_)
        if (m->getKey() == key) return m;
    return nullptr;
}

bool MapTileService::addMap(const Maptype& type) {
    std::lock_guard guard(lock_);
    if (findLocked(type.getKey())) return false;
    maps_.push_back(std::make_shared<Map>(type));
    return true;
}

// When the key is known the existing map is selected and the given type is not used, so holders of
// that map keep sharing the same object.
void MapTileService::addMapAndSelect(const Maptype& type) {
    std::lock_guard guard(lock_);
    std::shared_ptr<Map> map = findLocked(type.getKey());
    if (!map) {
        map = std::make_shared<Map>(type);
        maps_.push_back(map);
    }
    current_ = map;
}

std::shared_ptr<Map> MapTileService::getCurrentMap() const {
    std::lock_guard guard(lock_);
    return current_;
}

// Returns a copy of the list, which the caller can walk without the lock; the maps themselves are
// shared.
std::vector<std::shared_ptr<Map>> MapTileService::getMaps() const {
    std::lock_guard guard(lock_);
    return maps_;
}

// Only keys are checked for duplicates, so several maps may have one title; the first in list
// order is returned.
std::shared_ptr<Map> MapTileService::getMapByName(const std::string& title) const {
    std::lock_guard guard(lock_);
    for (const auto& m : maps_)
        if (m->getTitle() == title) return m;
    return nullptr;
}

// Listed titles come first and the remaining maps follow in their old order: maps A, B, C with
// titles C, X, A become C, A, B. Unknown titles are skipped. A title listed twice places a second
// map of that title if there is one. Without any match, or when the order stays the same, the
// result is false and the changed flag is not touched.
bool MapTileService::setMapOrder(const std::vector<std::string>& titles) {
    std::lock_guard guard(lock_);
    std::vector<std::shared_ptr<Map>> ordered;
    ordered.reserve(maps_.size());
    for (const std::string& title : titles)
        for (const auto& m : maps_)
            if (m->getTitle() == title && std::find(ordered.begin(), ordered.end(), m) == ordered.end()) {
                ordered.push_back(m);
                break;
            }
    if (ordered.empty()) return false;
    for (const auto& m : maps_)
        if (std::find(ordered.begin(), ordered.end(), m) == ordered.end()) ordered.push_back(m);
    if (ordered == maps_) return false;
    maps_ = std::move(ordered);
    changed_ = true;
    return true;
}

bool MapTileService::isChanged() const {
    std::lock_guard guard(lock_);
    return changed_;
}

void MapTileService::setChanged(bool changed) {
    std::lock_guard guard(lock_);
    changed_ = changed;
}

// The base service draws nothing and says so with false.
bool MapTileService::renderTile(int, uint8_t*, const MapTileRequest&) { return false; }

namespace {
// Atomic, so the factory may be installed on one thread while another creates services.
std::atomic<MapTileService::Factory> g_factory{nullptr};
}

std::shared_ptr<MapTileService> MapTileService::create() {
    const Factory factory = g_factory.load();
    return factory ? factory() : std::make_shared<MapTileService>();
}

void MapTileService::setFactory(Factory factory) { g_factory.store(factory); }

// The first line names the map's folder in the cache, and each further line names an entry below
// it to delete, with a leading '#' for a folder. "#12/5" removes that folder with its content, and
// "12/5/7.png" removes one file. False means the file was not applied at all; true does not tell
// whether anything was deleted.
bool MapTileService::applyUpdateFile(const std::string& path) {
    const QString cacheDir = QString::fromStdString(RemoteTileCacheManager::instance().getCacheDir());
    QFile f(QFile::decodeName(QByteArray::fromStdString(path)));
    // The size is checked before readAll, which takes the whole file into memory.
    if (cacheDir.isEmpty() || !f.open(QIODevice::ReadOnly) || f.size() > kMaxUpdateFileBytes) return false;
    QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    // Files with Windows line ends would otherwise leave a carriage return on each name, and no
    // entry would match.
    for (QString& line : lines)
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
    const QString folder = lines.isEmpty() ? QString() : lines.takeFirst().trimmed();
    // The folder has to be a plain name because it becomes the root that entryTarget measures
    // entries against; a root outside the cache would not be noticed there.
    if (!isPlainFileName(folder)) return false;
    const QString realRoot = QFileInfo(cacheDir + QLatin1Char('/') + folder).canonicalFilePath();
    if (realRoot.isEmpty()) return true;  // nothing cached for that map
    for (const QString& line : std::as_const(lines)) {
        const bool isFolder = line.startsWith(QLatin1Char('#'));
        const QString target = entryTarget(realRoot, isFolder ? line.mid(1) : line);
        // Blank, refused and already missing entries are skipped and the rest still applied, so
        // the same file can be run again.
        if (target.isEmpty()) continue;
        const QFileInfo info(target);
        // The mark and the kind on disk must agree: a '#' entry that is a file, or an unmarked one
        // that is a folder, stays.
        if (isFolder && info.isDir())
            QDir(target).removeRecursively();
        else if (!isFolder && info.isFile())
            QFile::remove(target);
    }
    return true;
}

// --- MapTileServiceManager ----------------------------------------------------

MapTileServiceManager& MapTileServiceManager::instance() {
    // Allocated and never deleted, so the manager can still be used while other static objects are
    // destroyed at exit.
    static MapTileServiceManager* manager = new MapTileServiceManager();
    return *manager;
}

std::shared_ptr<MapTileService> MapTileServiceManager::getService(const std::string& name) const {
    return services_.get(name);
}

bool MapTileServiceManager::registerService(const std::string& name,
                                            std::shared_ptr<MapTileService> service) {
    return services_.add(name, std::move(service));
}

// Callers that still hold the pointer from getService keep the service alive after this.
void MapTileServiceManager::removeService(const std::string& name) { services_.remove(name); }
