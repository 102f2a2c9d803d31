/*
 * Collects the numbers of display lists, leaving out 0, which names no list, and deletes them
 * together once the caller has a context current.
 */
#include "LCGeoObj/RetiredLists.h"

#include <GL/gl.h>

namespace {

std::vector<unsigned>& retired() {
    static std::vector<unsigned> lists;
    return lists;
}

}  // namespace

namespace geo {

void retireDisplayLists(const std::vector<unsigned>& lists) {
    for (unsigned list : lists)
        if (list != 0) retired().push_back(list);
}

void deleteRetiredDisplayLists() {
    for (unsigned list : retired()) glDeleteLists(list, 1);
    retired().clear();
}

}  // namespace geo
