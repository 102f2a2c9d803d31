#include "UtilsLib/BlobDirectory.h"

#include "UtilsLib/BlobNameKey.h"
#include "geometry/core/AtomicFile.h"
#include "geometry/core/KexError.h"
#include "geometry/core/KexUtils.h"

#include <QFile>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

constexpr uint32_t kMagic = 211969;
constexpr uint32_t kMagicSwapped = 0x013C0300;
constexpr int kDefaultExpected = 100000;
// Bucket counts beyond this come only from damaged or hostile files.
constexpr uint32_t kMaxBuckets = 10000000;

blobHashEntry* entryOf(const HashNode* node) { return static_cast<blobHashEntry*>(node->item); }

}  // namespace

uint32_t hashString(std::string key, bool verbose) {
    uint32_t h = lookup2Hash(key.data(), key.size(), 1);
    if (verbose) {
        std::printf("key      : %s\n", key.c_str());
        std::printf(" size    : %d\n", static_cast<int>(key.size()));
        std::printf(" init    : %d\n", 1);
        std::printf(" ->index : %d\n", static_cast<int>(h));
    }
    return h;
}

// ---------------------------------------------------------------- table

blobHashTable::blobHashTable(int expectedSize) : HashTable(expectedSize) {}

blobHashTable::~blobHashTable() { deleteEntries(); }

void blobHashTable::deleteEntries() {
    for (int b = 0; b < bucketCount; ++b) {
        for (HashNode* node = buckets[b]; node; node = node->next) {
            delete entryOf(node);
            node->item = nullptr;
        }
    }
}

void blobHashTable::resetTable(int n) {
    deleteEntries();
    resetBuckets(n);
}

void blobHashTable::insertEntry(blobHashEntry* entry) {
    HashNode* node = newNode();
    if (!node) {
        delete entry;
        return;
    }
    node->item = entry;
    linkAtHead(static_cast<int>(entry->indexInTable % static_cast<uint32_t>(bucketCount)), node);
}

int blobHashTable::lookup(uint32_t hash, const MD5Digest& digest) const {
    if (bucketCount <= 0) return -1;
    uint32_t words[4];
    std::memcpy(words, digest.bytes(), 16);
    for (const HashNode* node = buckets[hash % static_cast<uint32_t>(bucketCount)]; node; node = node->next) {
        if (std::memcmp(entryOf(node)->md5Key, words, 16) == 0) return entryOf(node)->indexInBlob;
    }
    return -1;
}

int blobHashTable::lookup(const char* name) const {
    if (!name) return -1;
    BlobNameKey key(name);
    return lookup(key.hash, key.digest);
}

int blobHashTable::lookupTile(int a, int b, unsigned n, int kind) const {
    static const char* const kinds[] = {"tex", "height", "extra"};
    if (kind < 0 || kind > 2) return 0;
    char name[96];
    std::snprintf(name, sizeof name, "%d.%d.%u.%s", a, b, static_cast<unsigned>(static_cast<uint16_t>(n)), kinds[kind]);
    return lookup(name);
}

bool blobHashTable::dumpBinary(const char* path) const {
    const char* where = "blobHashTable::dumpBinary()";
    AtomicFile out(path, AtomicFile::Perms::Fixed0644);
    FILE* f = out.file();
    if (!f) {
        KexError(4, where, "File %s not created", path ? path : "");
        return false;
    }
    bool ok = true;
    auto put = [&](uint32_t v, const char* what) {
        if (std::fwrite(&v, 4, 1, f) != 1) {
            KexError(4, where, "writing of %s failed !", what);
            ok = false;
        }
    };
    put(kMagic, "magic number");
    put(static_cast<uint32_t>(count), "length");
    put(static_cast<uint32_t>(bucketCount), "l_size");
    for (int b = 0; b < bucketCount && ok; ++b) {
        for (const HashNode* node = buckets[b]; node && ok; node = node->next) {
            const blobHashEntry* e = entryOf(node);
            put(static_cast<uint32_t>(b), "index");
            put(static_cast<uint32_t>(node->key1), "key1");
            put(static_cast<uint32_t>(node->key2), "key2");
            put(static_cast<uint32_t>(node->key3), "key3");
            put(static_cast<uint32_t>(e->indexInBlob), "indexInBlob");
            put(e->indexInTable, "indexInTable");
            if (std::fwrite(e->md5Key, 16, 1, f) != 1) {
                KexError(4, where, "writing of md5Key failed !");
                ok = false;
            }
        }
    }
    return ok && out.commit();
}

bool blobHashTable::readBinary(const char* path) {
    const char* where = "blobHashTable::readBinary()";
    FILE* f = path ? std::fopen(path, "rb") : nullptr;
    if (!f) {
        KexError(4, where, "File %s not found", path ? path : "");
        return false;
    }
    std::unique_ptr<FILE, int (*)(FILE*)> closer(f, std::fclose);
    bool swap = false;
    auto get = [&](uint32_t& v) {
        if (std::fread(&v, 4, 1, f) != 1) return false;
        if (swap) swapBytes(&v, 4);
        return true;
    };
    uint32_t magic = 0;
    if (std::fread(&magic, 4, 1, f) != 1 || (magic != kMagic && magic != kMagicSwapped)) {
        KexError(4, where, "Read error: bad magic number");
        return false;
    }
    swap = magic == kMagicSwapped;
    uint32_t length = 0;
    uint32_t lSize = 0;
    if (!get(length)) {
        KexError(4, where, "Read error: bad length");
        return false;
    }
    if (!get(lSize) || lSize < 1 || lSize > kMaxBuckets) {
        KexError(4, where, "Read error: bad l_size");
        return false;
    }
    struct stat st;
    if (::fstat(fileno(f), &st) != 0 || uint64_t(length) * 40 > uint64_t(st.st_size) - 12) {
        KexError(4, where, "Read error: bad length");
        return false;
    }
    resetTable(static_cast<int>(lSize));
    static const char* const names[] = {"index", "key1", "key2", "key3", "indexInBlob", "indexInTable"};
    for (uint32_t i = 0; i < length; ++i) {
        uint32_t w[6];
        for (int k = 0; k < 6; ++k) {
            if (!get(w[k])) {
                KexError(4, where, "reading of %s failed !", names[k]);
                resetTable(static_cast<int>(lSize));
                return false;
            }
        }
        auto entry = std::make_unique<blobHashEntry>();
        for (int k = 0; k < 4; ++k) {
            if (!get(entry->md5Key[k])) {
                KexError(4, where, "reading of md5Key failed !");
                resetTable(static_cast<int>(lSize));
                return false;
            }
        }
        if (w[0] >= lSize) {
            resetTable(static_cast<int>(lSize));
            return false;
        }
        entry->indexInBlob = static_cast<int32_t>(w[4]);
        entry->indexInTable = w[5];
        HashNode* node = newNode();
        if (!node) {
            resetTable(static_cast<int>(lSize));
            return false;
        }
        node->item = entry.release();
        node->key1 = static_cast<int>(w[1]);
        node->key2 = static_cast<int>(w[2]);
        node->key3 = static_cast<int>(w[3]);
        linkAtHead(static_cast<int>(w[0]), node);
    }
    return true;
}

void blobHashTable::print() const {
    std::printf("table size: %d, #entries: %d\n", bucketCount, count);
    for (int b = 0; b < bucketCount; ++b) {
        int position = 0;
        for (const HashNode* node = buckets[b]; node; node = node->next, ++position) {
            std::printf("HashTable: tableIndex = %d, collision: %d, value(=indexInBlob) = %u\n", b, position,
                        static_cast<unsigned>(entryOf(node)->indexInBlob));
        }
    }
}

// ---------------------------------------------------------------- directory

directoryInterface::directoryInterface() : table_(kDefaultExpected) {}

directoryInterface::~directoryInterface() = default;

int directoryInterface::findEntry(const BlobNameKey& key) const { return table_.lookup(key.hash, key.digest); }

void directoryInterface::setTableSize(int n) {
    if (n < 0) n = 0;
    if (static_cast<uint32_t>(n) > kMaxBuckets) n = static_cast<int>(kMaxBuckets);
    table_.resetTable(HashTable::bucketCountFor(n));
}

bool directoryInterface::readBinary(const char* path) {
    if (!path || ::access(path, R_OK) != 0) return false;
    return table_.readBinary(path);
}

void directoryInterface::print() const {
    std::printf("blob filename: %s\n", blobFileName_.c_str());
    table_.print();
}

bool xmlDirectory::parse() {
    if (!directory_) return false;
    QFile file(QString::fromStdString(path_));
    if (!file.open(QIODevice::ReadOnly)) return false;
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        const QXmlStreamAttributes attributes = xml.attributes();
        QStringView element = xml.name();
        if (element == QLatin1String("directory")) {
            if (!attributes.isEmpty()) {
                bool ok = false;
                int expected = attributes.at(0).value().toInt(&ok);
                // Sizes a fresh table only: entries read before it stay.
                if (ok && directory_->table().getCount() == 0) directory_->setTableSize(expected);
            }
        } else if (element == QLatin1String("file")) {
            if (!attributes.isEmpty()) directory_->setBlobFileName(attributes.at(0).value().toString().toStdString());
        } else if (element == QLatin1String("hash")) {
            if (attributes.size() < 3) continue;
            bool ok1 = false;
            bool ok2 = false;
            auto entry = std::make_unique<blobHashEntry>();
            entry->indexInTable = static_cast<uint32_t>(attributes.at(0).value().toLongLong(&ok1));
            entry->indexInBlob = static_cast<int32_t>(attributes.at(1).value().toLongLong(&ok2));
            const QStringList words = attributes.at(2).value().toString().split(QLatin1Char('#'));
            bool ok = ok1 && ok2 && words.size() == 4;
            for (int k = 0; ok && k < 4; ++k) entry->md5Key[k] = static_cast<uint32_t>(words[k].toLongLong(&ok));
            if (ok) directory_->insert(entry.release());
        }
    }
    return !xml.hasError();
}

directoryInterface* loadBlobDirectory(xmlDirectory* handler) {
    if (!handler) return nullptr;
    auto directory = std::make_unique<directoryInterface>();
    handler->setDirectory(directory.get());
    std::string dumpPath = handler->path() + ".hashDump";
    if (directory->readBinary(dumpPath.c_str())) return directory.release();

    directory = std::make_unique<directoryInterface>();
    handler->setDirectory(directory.get());
    if (!handler->parse()) {
        handler->setDirectory(nullptr);
        return nullptr;
    }
    directory->dumpBinary(dumpPath.c_str());  // a cache: failing to write it loses nothing
    return directory.release();
}
