/*
 * Collects archive paths in a linked list and sends lookups by name or by list-wide number to the
 * archive that holds the entry. Adding an archive only records its path; the file is opened by the
 * first lookup that reaches it. A lookup that succeeds puts its archive at the head and sets
 * selected_, and read(), seek(), tell() and entrySize() then work on the head, so a lookup has to
 * come before them. The archives of a ":MAP" key come from a process-wide map that
 * registerSource() fills.
 */
#include "UtilsLib/BlobSourceList.h"

#include "UtilsLib/LocalSettings.h"

#include <QFile>

#include <strings.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>

namespace {

// Guards gRegistry; each function that touches the map takes it for its whole access.
std::mutex gRegistryMutex;
std::map<std::string, std::vector<std::string>> gRegistry;

std::string upperCased(std::string s) {
    // The cast to unsigned char is needed because toupper() is undefined for negative values,
    // which bytes above 127 have where char is signed.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

bool startsWithNoCase(const char* text, const char* marker) {
    return strncasecmp(text, marker, std::strlen(marker)) == 0;
}

// In characters without the terminator; the line buffer of addListFile() adds one for it.
constexpr size_t kMaxSpec = 199;

}  // namespace

void registerSource(const char* key, const char* path, bool normalize) {
    if (!key || !path) return;
    std::string k(key);
    if (normalize) {
        for (char& c : k) {
            if (c == '\\') c = '/';
        }
    }
    // With normalize, "maps\a:map" is stored as "MAPS/A:MAP". The key is finished before the lock
    // is taken, so the lock covers only the map access.
    k = upperCased(k);
    std::lock_guard<std::mutex> lock(gRegistryMutex);
    gRegistry[k].push_back(path);
}

void clearBlobRegistryCache() {
    std::lock_guard<std::mutex> lock(gRegistryMutex);
    gRegistry.clear();
}

// Returns a copy, so the caller can walk it without the lock while other threads register sources.
// The key is compared as given; addMapSources() upper-cases it first to match the stored form.
std::vector<std::string> BlobSourceList::registeredSources(const std::string& key) {
    std::lock_guard<std::mutex> lock(gRegistryMutex);
    auto it = gRegistry.find(key);
    return it == gRegistry.end() ? std::vector<std::string>() : it->second;
}

void BlobSourceList::unregisterSource(const std::string& key) {
    std::lock_guard<std::mutex> lock(gRegistryMutex);
    gRegistry.erase(key);
}

BlobSourceList::BlobSourceList() = default;

BlobSourceList::BlobSourceList(const char* source) { addSources(source); }

BlobSourceList::~BlobSourceList() { clear(); }

void BlobSourceList::init() { clear(); }

void BlobSourceList::clear() {
    BlobSource* s = head_;
    while (s) {
        // The link is read before the delete, since the node is gone afterwards.
        BlobSource* next = s->next;
        delete s;  // closes its archive
        s = next;
    }
    head_ = nullptr;
    count_ = 0;
    selected_ = false;
    listFolder_.clear();
}

std::vector<std::string> BlobSourceList::sourcePaths() const {
    std::vector<std::string> paths;
    for (BlobSource* s = head_; s; s = s->next) paths.push_back(s->path);
    return paths;
}

// New archives go to the head, so until a lookup reorders the list the last one added is searched
// first. indexBase is fixed here from the order of adding: the third archive gets 20,000,000 and
// keeps it wherever it moves, so list-wide numbers survive reordering.
bool BlobSourceList::addArchive(const char* path) {
    if (!path) return false;
    auto* source = new BlobSource;
    source->path = path;
    source->indexBase = count_ * kIndexStep;
    ++count_;
    source->next = head_;
    if (head_) head_->previous = source;
    head_ = source;
    return true;
}

bool BlobSourceList::addSources(const char* source) {
    if (!source || head_) return false;
    if (std::strstr(source, ":MAP")) return addMapSources(source);
    return addListFile(source);
}

bool BlobSourceList::addListFile(const char* source) {
    std::string s(source);
    size_t cut = s.find_last_of("/\\");
    // The separator stays in the folder: for "data/lists/a.txt" it is "data/lists/", and a line
    // "x.blob" becomes "data/lists/x.blob".
    listFolder_ = cut == std::string::npos ? std::string() : s.substr(0, cut + 1);
    FILE* f = std::fopen(source, "r");
    if (!f) return false;
    char line[kMaxSpec + 1];
    while (std::fgets(line, sizeof line, f)) {
        size_t n = std::strlen(line);
        if (n == 0) continue;
        if (line[n - 1] == '\n') line[--n] = 0;
        if (n > 0 && line[n - 1] == '\r') line[--n] = 0;  // list files written on Windows
        std::string path;
        // Absolute paths (with a drive or from the root) stand as they are.
        if (std::strchr(line, ':') || line[0] == '/' || listFolder_.empty()) {
            path = line;
        } else {
            path = listFolder_ + line;
        }
        addArchive(path.c_str());
    }
    std::fclose(f);
    return head_ != nullptr;
}

bool BlobSourceList::addMapSources(const char* source) {
    std::vector<std::string> paths = registeredSources(upperCased(source));
    for (const std::string& p : paths) addArchive(p.c_str());
    return !paths.empty();
}

bool BlobSourceList::addRegistrySources(const char* key) {
    const QStringList values = LocalSettings::machineStrings(QString::fromLocal8Bit(key));
    bool added = false;
    for (const QString& v : values) {
        // addArchive() stands first in the condition so that it runs for every value; the other
        // way round, the first success would skip the rest.
        added = addArchive(QFile::encodeName(v).constData()) || added;
    }
    return added;
}

bool BlobSourceList::addSourceSpec(const char* source, const char* prefix) {
    if (!source || head_) return false;
    std::string pre = prefix ? prefix : "";
    if (source[0] != '*') return addArchive((pre + source).c_str());
    if (std::strlen(source) > kMaxSpec) return false;
    if (startsWithNoCase(source, "*REGISTRY*")) return addRegistrySources(source + std::strlen("*REGISTRY*"));
    if (startsWithNoCase(source, "*CONFIG*")) {
        std::string list = pre + (source + std::strlen("*CONFIG*"));
        if (list.size() > kMaxSpec) return false;
        // Goes through addSources(), so a prefixed list name containing ":MAP" is looked up in the
        // registry and not opened as a file.
        return addSources(list.c_str());
    }
    return false;
}

// Only success is remembered. An archive whose file is missing or does not open is passed over and
// tried again at the next lookup that reaches it.
bool BlobSourceList::openSource(BlobSource* source) {
    if (source->opened) return true;
    struct stat st;
    if (::stat(source->path.c_str(), &st) != 0) return false;
    source->opened = source->file.open(source->path.c_str(), 0, 0);
    return source->opened;
}

// Expects a node of this list. The neighbours are joined before the node's own links change,
// because those links are what finds them.
void BlobSourceList::moveToHead(BlobSource* source) {
    if (source == head_) return;
    if (source->previous) source->previous->next = source->next;
    if (source->next) source->next->previous = source->previous;
    source->previous = nullptr;
    source->next = head_;
    head_->previous = source;
    head_ = source;
}

// If no archive holds the name, the order and the earlier selection stay as they were.
bool BlobSourceList::locateSource(const char* name) {
    if (!name) return false;
    BlobNameKey key(name);  // computed once for all archives
    for (BlobSource* s = head_; s; s = s->next) {
        if (!openSource(s)) continue;
        if (s->file.findEntryIndex(key)) {
            moveToHead(s);
            selected_ = true;
            return true;
        }
    }
    return false;
}

// Splits the number into archive and entry: 20,000,007 gives base 20,000,000 and local number 7,
// so only the third archive added is opened and asked.
bool BlobSourceList::selectSourceByNumber(int number) {
    if (number < 0) return false;
    int base = (number / kIndexStep) * kIndexStep;
    int local = number % kIndexStep;
    for (BlobSource* s = head_; s; s = s->next) {
        if (s->indexBase != base || !openSource(s) || !s->file.hasEntry(local)) continue;
        moveToHead(s);
        selected_ = true;
        return true;
    }
    return false;
}

BlobFile* BlobSourceList::findArchive(const char* name) { return locateSource(name) ? &head_->file : nullptr; }

bool BlobSourceList::selectSource(const char* name) { return locateSource(name); }

bool BlobSourceList::findEntry(const char* name) { return selectSource(name) && head_->file.findEntry(name); }

int BlobSourceList::globalEntryNumber(const char* name) {
    if (!selectSource(name)) return 0;
    return head_->file.entryNumber(name) + head_->indexBase;
}

bool BlobSourceList::findEntryByNumber(int number) {
    return selectSourceByNumber(number) && head_->file.selectEntry(localEntryNumber(number));
}

void* BlobSourceList::readEntryByNumber(int number, int offset, int length, void* buffer) {
    if (!selectSourceByNumber(number)) return nullptr;
    return head_->file.readEntry(localEntryNumber(number), nullptr, offset, length, buffer);
}

int BlobSourceList::read(void* buffer, int length) {
    return (selected_ && head_) ? head_->file.read(buffer, length) : 0;
}

bool BlobSourceList::seek(int offset) { return selected_ && head_ && head_->file.seek(offset); }

int BlobSourceList::tell() { return (selected_ && head_) ? head_->file.tell() : 0; }

int BlobSourceList::entrySize() { return (selected_ && head_) ? head_->file.entrySize() : 0; }

bool BlobSourceList::closeEntry() { return head_ && head_->file.closeEntry(); }
