/*
 * Keeps clones of lines in a process-wide hash under random nonzero ids, so that a drag can name a
 * line without carrying a pointer.
 */
#include "gui/ObjectManager/ObjectPanels.h"

#include "LCGeoObj/Path.h"

#include <QRandomGenerator>

CloudTourRegistry& CloudTourRegistry::instance() {
    static CloudTourRegistry registry;
    return registry;
}

quint64 CloudTourRegistry::add(const Path& line) {
    quint64 id = 0;
    do id = QRandomGenerator::system()->generate64();
    while (id == 0 || lines_.contains(id));
    lines_.insert(id, std::shared_ptr<Path>(static_cast<Path*>(line.clone())));
    return id;
}

void CloudTourRegistry::remove(quint64 id) { lines_.remove(id); }
void CloudTourRegistry::clear() { lines_.clear(); }

const Path* CloudTourRegistry::line(quint64 id) const {
    // The pointer handed out is valid only until its entry is removed or cleared.
    auto it = lines_.constFind(id);
    return it == lines_.constEnd() ? nullptr : it->get();
}
