/*
 * Holds the one installed catalogue in a function-local static; setting moves the new one in and
 * hands the old one's ownership back.
 */
#include "gui/MapCatalog.h"

namespace {
std::unique_ptr<MapCatalog>& installed() {
    static std::unique_ptr<MapCatalog> catalog;
    return catalog;
}
}  // namespace

MapCatalog* mapCatalog() { return installed().get(); }

std::unique_ptr<MapCatalog> setMapCatalog(std::unique_ptr<MapCatalog> catalog) {
    std::unique_ptr<MapCatalog> previous = std::move(installed());
    installed() = std::move(catalog);
    return previous;
}
