#pragma once
// Several blob archives read as one. A name is looked up in the archives in
// turn; the archive that holds it moves to the head of the list, so the next
// lookup tries it first. The n-th archive added (from 0) numbers its entries
// from n * 10,000,000 in list-wide entry numbers.
//
// Archives come from a list file (one path per line, relative to the list's
// folder), from the process-wide registry of ":MAP" keys that the product
// configuration fills, or from a machine-wide settings key (LocalSettings).

#include "UtilsLib/BlobFile.h"

#include <string>
#include <vector>

struct BlobSource {
    std::string path;
    BlobFile file;  // opened on first need
    bool opened = false;
    int indexBase = 0;
    BlobSource* next = nullptr;
    BlobSource* previous = nullptr;
};

class BlobSourceList {
public:
    static constexpr int kIndexStep = 10000000;

    BlobSourceList();
    explicit BlobSourceList(const char* source);
    ~BlobSourceList();
    BlobSourceList(const BlobSourceList&) = delete;
    BlobSourceList& operator=(const BlobSourceList&) = delete;

    // On an empty list only: a source containing ":MAP" adds the archives
    // registered under it, any other source names a list file.
    bool addSources(const char* source);
    // On an empty list only: "*REGISTRY*<key>" adds the string values of a
    // machine-wide key, "*CONFIG*<list>" the list file prefix + list, a source
    // without "*" the archive prefix + source.
    bool addSourceSpec(const char* source, const char* prefix);
    bool addArchive(const char* path);
    void init();
    void clear();

    BlobFile* findArchive(const char* name);
    bool selectSource(const char* name);
    bool findEntry(const char* name);
    int globalEntryNumber(const char* name);
    bool findEntryByNumber(int number);
    void* readEntryByNumber(int number, int offset, int length, void* buffer);
    int read(void* buffer, int length);
    bool seek(int offset);
    int tell();
    int entrySize();
    bool closeEntry();

    static int localEntryNumber(int number) { return number % kIndexStep; }
    int count() const { return count_; }
    // Archive paths in the current search order.
    std::vector<std::string> sourcePaths() const;

    // Registry of ":MAP" keys (process-wide, one lock).
    static std::vector<std::string> registeredSources(const std::string& key);
    static void unregisterSource(const std::string& key);

private:
    bool addMapSources(const char* source);
    bool addRegistrySources(const char* key);
    bool addListFile(const char* path);
    bool locateSource(const char* name);
    bool selectSourceByNumber(int number);
    bool openSource(BlobSource* source);
    void moveToHead(BlobSource* source);

    int count_ = 0;
    BlobSource* head_ = nullptr;
    bool selected_ = false;
    std::string listFolder_;
};

// Appends an archive path to a key's list; with `normalize` every "\" in the
// key becomes "/". Keys are upper-cased.
void registerSource(const char* key, const char* path, bool normalize);
void clearBlobRegistryCache();
