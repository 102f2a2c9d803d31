/*
 * Copies undo snapshots deeply and converts parts of them to and from XML text. Folder snapshots
 * own their children through unique pointers, so copying one goes through cloneAll and
 * cloneMemento, which come back to the folder's copy constructor for nested folders.
 */
#include "LCGeoObj/Mementos.h"

#include "UtilsLib/XML_File.h"

namespace {

// Keeps the order but leaves out entries that cannot be cloned, so the result may be shorter than
// the source.
std::vector<std::unique_ptr<GeoObjectMemento>> cloneAll(
    const std::vector<std::unique_ptr<GeoObjectMemento>>& from) {
    std::vector<std::unique_ptr<GeoObjectMemento>> to;
    to.reserve(from.size());
    for (const auto& m : from)
        if (auto c = cloneMemento(m.get())) to.push_back(std::move(c));
    return to;
}

// Writing and reading both pass this name, so the two must stay in step.
const char kRecordFormat[] = "Glidora-Snapshot";

}  // namespace

QString recordText(const std::function<void(XML_File&)>& write) {
    XML_File root;
    if (!root.openForSaveToString(QLatin1String(kRecordFormat))) return QString();
    root.setCheckUniqueNames(false);
    write(root);
    // The writer hands out its UTF-8 bytes one per character.
    return QString::fromUtf8(root.closeToString().toLatin1());
}

void readRecordText(const QString& text, const std::function<void(XML_File&)>& read) {
    if (text.isEmpty()) return;
    XML_File root;
    if (!root.openForLoadFromString(text, QLatin1String(kRecordFormat))) return;
    root.setDirectValues(true);
    read(root);
    root.close();
}

// The type number and the real class must agree: a POIMemento tagged 1 yields null, not a copy.
std::unique_ptr<GeoObjectMemento> cloneMemento(const GeoObjectMemento* m) {
    if (!m) return nullptr;
    switch (m->geoObjectType) {
        case 0:
            if (auto p = dynamic_cast<const POIMemento*>(m)) return std::make_unique<POIMemento>(*p);
            break;
        case 1:
            if (auto p = dynamic_cast<const PathMemento*>(m)) return std::make_unique<PathMemento>(*p);
            break;
        case 2:
            if (auto p = dynamic_cast<const ObjectContainerMemento*>(m))
                return std::make_unique<ObjectContainerMemento>(*p);
            break;
        default:
            break;
    }
    return nullptr;
}

ObjectContainerMemento::ObjectContainerMemento(const ObjectContainerMemento& o)
    : GeoObjectMemento(o), containerFlag(o.containerFlag), children(cloneAll(o.children)) {}

ObjectContainerMemento& ObjectContainerMemento::operator=(const ObjectContainerMemento& o) {
    if (this == &o) return *this;
    GeoObjectMemento::operator=(o);
    containerFlag = o.containerFlag;
    // The new children are complete before the old ones are released, so assigning from a snapshot
    // nested inside this one works.
    children = cloneAll(o.children);
    return *this;
}
