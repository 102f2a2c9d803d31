#include "terrain/core/ArchiveList.h"

#include <cstdio>
#include <cstring>

#include "UtilsLib/BlobSourceList.h"
#include "terrain/core/DataPath.h"

bool addArchiveList(BlobSourceList& list, const std::string& listFile) {
    if (list.count() != 0) return false;
    const std::string path = resolveExistingPath(listFile);
    FILE* f = std::fopen(path.c_str(), "r");
    if (!f) return false;
    const std::string folder = folderOf(path);
    // Archives are searched in the order of the list: the list puts each
    // added archive in front, so they are added last to first.
    std::vector<std::string> archives;
    char line[1024];
    while (std::fgets(line, sizeof line, f)) {
        std::string s(line);
        while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ' || s.back() == '\t'))
            s.pop_back();
        size_t start = s.find_first_not_of(" \t");
        if (start == std::string::npos) continue;
        s = s.substr(start);
        archives.push_back(resolveDataPath(folder, s));
    }
    std::fclose(f);
    for (auto it = archives.rbegin(); it != archives.rend(); ++it) list.addArchive(it->c_str());
    return !archives.empty();
}

bool readWholeEntry(BlobSourceList& list, const std::string& name, std::vector<uint8_t>& out, int64_t maxBytes) {
    if (!list.findEntry(name.c_str())) return false;
    const int size = list.entrySize();
    if (size < 0 || size > maxBytes) {
        list.closeEntry();
        return false;
    }
    out.resize(static_cast<size_t>(size));
    const int got = size > 0 ? list.read(out.data(), size) : 0;
    list.closeEntry();
    return got == size;
}
