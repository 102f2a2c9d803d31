#pragma once
// Display lists of 3D drawables that went away while no GL context was
// current (a deleted line or sign). They belong to the 3D view's context and
// are deleted by the next 3D draw of any line or sign, where it is current.
// GUI thread only.

#include <vector>

namespace geo {

void retireDisplayLists(const std::vector<unsigned>& lists);
// GL context of the 3D view current.
void deleteRetiredDisplayLists();

}  // namespace geo
