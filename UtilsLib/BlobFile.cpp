#include "UtilsLib/BlobFile.h"

#include <zlib.h>

#include "UtilsLib/BlobDirectory.h"
#include "UtilsLib/BlobGzip.h"
#include "UtilsLib/BlobObject.h"
#include "geometry/core/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

constexpr uint32_t kMagic = 0x07A0AB78;
constexpr uint32_t kOldMagic = 0x07A0AB73;
constexpr uint32_t kDirectoryMagic = 211969;
constexpr uint64_t kMaxOffset = 0xFFFFFFFFull;  // offsets are 32-bit in the file
constexpr int kHeaderSize = 15;
constexpr int kDefaultBuckets = 100000;

inline uint32_t get32(const unsigned char* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline uint16_t get16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline void put32(std::vector<unsigned char>& v, uint32_t x) {
    for (int i = 0; i < 4; ++i) v.push_back(static_cast<unsigned char>(x >> (8 * i)));
}
inline void put16(std::vector<unsigned char>& v, uint16_t x) {
    v.push_back(static_cast<unsigned char>(x));
    v.push_back(static_cast<unsigned char>(x >> 8));
}

}  // namespace

// ---------------------------------------------------------------- entry index

void BlobEntryIndex::allocateNameTable(int buckets) {
    heads_.assign(static_cast<size_t>(buckets), -1);
    tails_.assign(static_cast<size_t>(buckets), -1);
    names_.clear();
}

void BlobEntryIndex::addToBucket(uint32_t bucket, const unsigned char digest[16], uint32_t entry) {
    NameRecord rec;
    std::memcpy(rec.digest, digest, 16);
    rec.entry = entry;
    rec.next = -1;
    int32_t id = static_cast<int32_t>(names_.size());
    names_.push_back(rec);
    if (tails_[bucket] < 0) {
        heads_[bucket] = id;
    } else {
        names_[tails_[bucket]].next = id;
    }
    tails_[bucket] = id;
}

void BlobEntryIndex::addName(const BlobNameKey& key, uint32_t entry) {
    addToBucket(key.hash % heads_.size(), key.digest.bytes(), entry);
}

uint32_t BlobEntryIndex::find(const BlobNameKey& key) const {
    if (heads_.empty()) return 0;
    const unsigned char* d = key.digest.bytes();
    for (int32_t i = heads_[key.hash % heads_.size()]; i >= 0; i = names_[i].next) {
        if (std::memcmp(names_[i].digest, d, 16) == 0) return names_[i].entry;
    }
    return 0;
}

std::vector<uint32_t> BlobEntryIndex::nameWords() const {
    std::vector<uint32_t> words;
    words.reserve(1 + heads_.size() + 5 * names_.size());
    words.push_back(static_cast<uint32_t>(heads_.size()));
    for (int32_t head : heads_) {
        for (int32_t i = head; i >= 0; i = names_[i].next) {
            words.push_back(names_[i].entry);
            for (int w = 0; w < 4; ++w) words.push_back(get32(names_[i].digest + 4 * w));
        }
        words.push_back(0);
    }
    return words;
}

void BlobEntryIndex::clear() {
    records.clear();
    heads_.clear();
    tails_.clear();
    names_.clear();
}

// ---------------------------------------------------------------- archive

BlobFile::BlobFile() = default;

BlobFile::BlobFile(const char* path, int mode, int kind) { open(path, mode, kind); }

BlobFile::~BlobFile() { close(); }

const BlobCipher& BlobFile::cipher() {
    if (!cipher_) cipher_ = std::make_unique<BlobCipher>(BlobCipher::Entry);
    return *cipher_;
}

bool BlobFile::preadAll(void* buffer, size_t n, uint64_t offset) const {
    char* p = static_cast<char*>(buffer);
    while (n > 0) {
        ssize_t got = ::pread(fd_, p, n, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        p += got;
        n -= static_cast<size_t>(got);
        offset += static_cast<uint64_t>(got);
    }
    return true;
}

bool BlobFile::pwriteAll(const void* buffer, size_t n, uint64_t offset) {
    const char* p = static_cast<const char*>(buffer);
    while (n > 0) {
        ssize_t put = ::pwrite(fd_, p, n, static_cast<off_t>(offset));
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        p += put;
        n -= static_cast<size_t>(put);
        offset += static_cast<uint64_t>(put);
        if (offset > fileSize_) fileSize_ = offset;
    }
    return true;
}

void BlobFile::closeFile() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

void BlobFile::deselect() {
    hasSelection_ = false;
    selected_ = 0;
    position_ = 0;
}

bool BlobFile::open(const char* path, int mode, int kind) {
    if (isOpen() || !path || mode < 0 || mode > 2) return false;
    struct stat st;
    bool exists = ::stat(path, &st) == 0;
    if (mode == 0) {
        if (!exists) return false;
        fd_ = ::open(path, O_RDONLY | O_CLOEXEC);
    } else {
        fd_ = ::open(path, O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    }
    if (fd_ < 0) return false;
    mode_ = mode;
    oldFormat_ = false;
    dirty_ = false;
    index_.clear();
    deselect();
    if (::fstat(fd_, &st) != 0) {
        closeFile();
        return false;
    }
    fileSize_ = static_cast<uint64_t>(st.st_size);

    if (!exists) {
        kind_ = (kind >= 0 && kind <= 3) ? kind : 0;
        std::vector<unsigned char> header;
        put32(header, kMagic);
        put32(header, kHeaderSize);
        put16(header, 5);
        put16(header, 3);
        put16(header, 3);
        header.push_back(static_cast<unsigned char>(kind_));
        if (!pwriteAll(header.data(), header.size(), 0)) {
            closeFile();
            ::unlink(path);
            return false;
        }
        indexOffset_ = kHeaderSize;
        dataEnd_ = kHeaderSize;
        return true;
    }

    unsigned char magic[4];
    if (!preadAll(magic, 4, 0)) {
        closeFile();
        return false;
    }
    uint32_t m = get32(magic);
    if (m != kMagic && m != kOldMagic) {
        closeFile();
        return mode == 0 && openDirectoryBacked(path);
    }
    if (m == kOldMagic) {
        if (mode != 0) {
            closeFile();
            return false;
        }
        oldFormat_ = true;
        kind_ = 0;
    }
    if (!readHeaderAndIndex()) {
        closeFile();
        index_.clear();
        return false;
    }
    return true;
}

bool BlobFile::openDirectoryBacked(const std::string& path) {
    std::string dirPath = path + ".blobDir";
    unsigned char magic[4];
    {
        std::ifstream in(dirPath, std::ios::binary);
        if (!in || !in.read(reinterpret_cast<char*>(magic), 4)) return false;
    }
    if (get32(magic) != kDirectoryMagic) return false;
    auto* simple = new blobObject(path.c_str(), true, true);
    if (!simple->isOpen()) {
        delete simple;
        return false;
    }
    xmlDirectory handler(path + ".xml");
    directoryInterface* directory = loadBlobDirectory(&handler);
    if (!directory) {
        delete simple;
        return false;
    }
    simple_ = simple;
    directory_ = directory;
    mode_ = 0;
    kind_ = 0;
    deselect();
    return true;
}

bool BlobFile::readHeaderAndIndex() {
    unsigned char buf[7];
    if (!preadAll(buf, 4, 4)) return false;
    uint32_t offset = get32(buf);
    if (offset <= 7 || offset >= fileSize_) return false;
    if (!oldFormat_) {
        if (!preadAll(buf, 7, 8)) return false;
        if (get16(buf) <= 4 || get16(buf + 2) <= 2 || get16(buf + 4) > 3) return false;
        kind_ = buf[6] & 3;
        if (offset < kHeaderSize) return false;
    }
    indexOffset_ = offset;
    return oldFormat_ ? readOldIndex(offset) : readCurrentIndex(offset);
}

bool BlobFile::readCurrentIndex(uint64_t pos) {
    unsigned char head[9];
    if (!preadAll(head, 9, pos)) return false;
    pos += 9;
    uint32_t n = get32(head);
    uint16_t h = get16(head + 4);
    uint16_t r = get16(head + 6);
    if (n < 1 || h < 3 || r < 9) return false;
    pos += h - 3u;
    // Every count is checked against the bytes that the file really holds
    // before anything is allocated.
    if (pos > fileSize_ || uint64_t(n) * r > fileSize_ - pos) return false;
    std::vector<unsigned char> raw(size_t(n) * r);
    if (!preadAll(raw.data(), raw.size(), pos)) return false;
    pos += raw.size();
    index_.records.resize(n);
    for (uint32_t i = 0; i < n; ++i) {
        const unsigned char* p = raw.data() + size_t(i) * r;
        uint32_t size = get32(p + 4);
        if (size > 0x7FFFFFFFu) return false;
        index_.records[i] = {get32(p), static_cast<int32_t>(size), (p[8] & 1) != 0, (p[8] & 2) != 0};
    }
    raw = std::vector<unsigned char>();

    unsigned char th[5];
    if (!preadAll(th, 5, pos)) return false;
    pos += 5;
    bool compressed = th[0] & 1;
    uint64_t words = get32(th + 1);
    if (words < 1) return false;
    std::vector<unsigned char> bytes;
    if (compressed) {
        unsigned char lb[4];
        if (!preadAll(lb, 4, pos)) return false;
        pos += 4;
        uint32_t length = get32(lb);
        if (length > fileSize_ - std::min(fileSize_, pos)) return false;
        if (4 * words > blobMaxInflated(length)) return false;  // more than the stream can hold
        std::vector<unsigned char> packed(length);
        if (!preadAll(packed.data(), length, pos)) return false;
        pos += length;
        bytes.resize(4 * words);
        if (!blobGunzip(packed.data(), packed.size(), bytes.data(), bytes.size())) return false;
    } else {
        if (4 * words > fileSize_ - std::min(fileSize_, pos)) return false;
        bytes.resize(4 * words);
        if (!preadAll(bytes.data(), bytes.size(), pos)) return false;
        pos += bytes.size();
    }
    const unsigned char* w = bytes.data();
    uint64_t buckets = get32(w);
    if (buckets < 1 || buckets > words - 1) return false;  // each bucket needs its end word
    index_.allocateNameTable(static_cast<int>(buckets));
    uint64_t at = 1;
    for (uint64_t b = 0; b < buckets; ++b) {
        for (;;) {
            if (at >= words) return false;
            uint32_t entry = get32(w + 4 * at++);
            if (entry == 0) break;
            if (entry > n || at + 4 > words) return false;
            index_.addToBucket(static_cast<uint32_t>(b), w + 4 * at, entry);
            at += 4;
        }
    }
    dataEnd_ = pos;  // new entries go after the index just read
    return true;
}

bool BlobFile::readOldIndex(uint64_t pos) {
    unsigned char nb[4];
    if (!preadAll(nb, 4, pos)) return false;
    pos += 4;
    uint32_t n = get32(nb);
    if (n < 1 || uint64_t(n) * 8 > fileSize_ - pos) return false;
    std::vector<unsigned char> raw(size_t(n) * 8);
    if (!preadAll(raw.data(), raw.size(), pos)) return false;
    pos += raw.size();
    index_.records.resize(n);
    for (uint32_t i = 0; i < n; ++i) {
        uint32_t word = get32(raw.data() + 8 * i + 4);
        index_.records[i] = {get32(raw.data() + 8 * i), static_cast<int32_t>(word & 0x7FFFFFFF),
                             (word & 0x80000000u) != 0, false};
    }
    // The name table runs to its last end word; read the rest of the file.
    std::vector<unsigned char> rest(fileSize_ - pos);
    if (!rest.empty() && !preadAll(rest.data(), rest.size(), pos)) return false;
    if (rest.size() < 4) return false;
    uint64_t buckets = get32(rest.data());
    if (buckets < 1 || buckets > (rest.size() - 4) / 4) return false;
    index_.allocateNameTable(static_cast<int>(buckets));
    size_t at = 4;
    for (uint64_t b = 0; b < buckets; ++b) {
        for (;;) {
            if (at + 4 > rest.size()) return false;
            uint32_t entry = get32(rest.data() + at);
            at += 4;
            if (entry == 0) break;
            if (entry > n || at + 16 > rest.size()) return false;
            index_.addToBucket(static_cast<uint32_t>(b), rest.data() + at, entry);
            at += 16;
        }
    }
    dataEnd_ = pos + at;
    return true;
}

bool BlobFile::close() {
    if (!isOpen()) return false;
    bool ok = true;
    if (fd_ >= 0 && mode_ != 0) ok = writeIndex();
    closeFile();
    index_.clear();
    deselect();
    cipher_.reset();
    delete simple_;
    simple_ = nullptr;
    delete directory_;
    directory_ = nullptr;
    return ok;
}

bool BlobFile::writeIndex() {
    if (fd_ < 0 || mode_ == 0) return false;
    if (!dirty_ || index_.records.empty()) return true;  // the stored index is current
    uint32_t n = static_cast<uint32_t>(index_.records.size());
    std::vector<unsigned char> out;
    out.reserve(9 + size_t(n) * 9);
    put32(out, n);
    put16(out, 3);
    put16(out, 9);
    out.push_back(0);
    for (const auto& r : index_.records) {
        put32(out, r.offset);
        put32(out, static_cast<uint32_t>(r.size));
        out.push_back(static_cast<unsigned char>((r.enciphered ? 1 : 0) | (r.compressed ? 2 : 0)));
    }
    std::vector<uint32_t> words = index_.nameWords();
    std::vector<unsigned char> wordBytes;
    wordBytes.reserve(words.size() * 4);
    for (uint32_t w : words) put32(wordBytes, w);
    std::vector<unsigned char> packed;
    bool compress = kind_ != 0 && blobGzip(wordBytes.data(), wordBytes.size(), packed);
    out.push_back(compress ? 1 : 0);
    put32(out, static_cast<uint32_t>(words.size()));
    if (compress) {
        put32(out, static_cast<uint32_t>(packed.size()));
        out.insert(out.end(), packed.begin(), packed.end());
    } else {
        out.insert(out.end(), wordBytes.begin(), wordBytes.end());
    }
    uint64_t at = dataEnd_;
    if (at > kMaxOffset) return false;
    // The new index goes after the data; the header is switched to it only
    // once it is on disk.
    if (!pwriteAll(out.data(), out.size(), at)) return false;
    if (::fdatasync(fd_) != 0) return false;
    unsigned char field[4];
    for (int i = 0; i < 4; ++i) field[i] = static_cast<unsigned char>(at >> (8 * i));
    if (!pwriteAll(field, 4, 4)) return false;
    ::fdatasync(fd_);
    indexOffset_ = static_cast<uint32_t>(at);
    dataEnd_ = at + out.size();
    dirty_ = false;
    return true;
}

bool BlobFile::setNameTableSize(int buckets) {
    if (fd_ < 0 || mode_ == 0 || index_.hasNameTable()) return false;
    if (buckets < 1 || buckets > 100000000) return false;
    index_.allocateNameTable(buckets);
    return true;
}

bool BlobFile::writeDeflated(const unsigned char* bytes, size_t size, uint64_t offset, size_t limit,
                             size_t& written) {
    // A gzip stream (RFC 1952, deflate level 6) after the 4-byte length the
    // caller writes at `offset`; false as soon as it reaches `limit` bytes.
    written = 0;
    if (size > UINT32_MAX) return false;
    z_stream z{};
    if (deflateInit2(&z, 6, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) return false;
    z.next_in = const_cast<unsigned char*>(bytes);
    z.avail_in = static_cast<uInt>(size);
    unsigned char out[1 << 16];
    int rc = Z_OK;
    bool ok = true;
    while (rc == Z_OK) {
        z.next_out = out;
        z.avail_out = sizeof out;
        rc = deflate(&z, Z_FINISH);
        const size_t have = sizeof out - z.avail_out;
        if (written + have >= limit || (have && !pwriteAll(out, have, offset + 4 + written))) {
            ok = false;
            break;
        }
        written += have;
    }
    deflateEnd(&z);
    return ok && rc == Z_STREAM_END;
}

bool BlobFile::writeEntry(const char* name, const void* data, int size, bool encipher, bool compress) {
    if (fd_ < 0 || mode_ == 0 || size < 0 || !data) return false;
    if (!index_.hasNameTable()) index_.allocateNameTable(kDefaultBuckets);
    BlobNameKey key;
    if (name) {
        key = BlobNameKey(name);
        if (index_.find(key) != 0) return false;  // names are unique
    }
    if (index_.records.size() >= 0xFFFFFFFEu) return false;

    const auto* bytes = static_cast<const unsigned char*>(data);
    bool wantCompressed = kind_ >= 2 || (kind_ == 1 && compress);
    if (!encipher) {
        // Written straight from the caller's bytes: the deflated form goes to
        // the file chunk by chunk and is kept only when it is more than 5
        // bytes smaller, so an entry never needs a second copy in memory.
        const uint64_t offset = dataEnd_;
        if (offset + static_cast<uint64_t>(size) > kMaxOffset) return false;
        size_t packed = 0;
        const bool compressed = wantCompressed && size >= 50 &&
                                writeDeflated(bytes, static_cast<size_t>(size), offset, static_cast<size_t>(size) - 5,
                                              packed);
        size_t stored = 0;
        if (compressed) {
            unsigned char head[4];
            head[0] = static_cast<unsigned char>(packed);
            head[1] = static_cast<unsigned char>(packed >> 8);
            head[2] = static_cast<unsigned char>(packed >> 16);
            head[3] = static_cast<unsigned char>(packed >> 24);
            if (!pwriteAll(head, 4, offset)) return false;
            stored = 4 + packed;
        } else {
            if (!pwriteAll(bytes, static_cast<size_t>(size), offset)) return false;
            stored = static_cast<size_t>(size);
        }
        index_.records.push_back({static_cast<uint32_t>(offset), size, false, compressed});
        if (name) index_.addName(key, static_cast<uint32_t>(index_.records.size()));
        dataEnd_ = offset + stored;
        dirty_ = true;
        return true;
    }
    std::vector<unsigned char> payload;
    bool compressed = false;
    if (wantCompressed && size >= 50) {
        std::vector<unsigned char> packed;
        if (blobGzip(bytes, static_cast<size_t>(size), packed) && packed.size() + 5 < static_cast<size_t>(size)) {
            payload.reserve(4 + packed.size());
            put32(payload, static_cast<uint32_t>(packed.size()));
            payload.insert(payload.end(), packed.begin(), packed.end());
            compressed = true;
        }
    }
    if (!compressed) payload.assign(bytes, bytes + size);
    uint64_t offset = dataEnd_;
    if (offset + payload.size() > kMaxOffset) return false;  // beyond the format's 32-bit offsets
    if (encipher) {
        size_t skip = compressed ? 4 : 0;
        cipher().apply(payload.data() + skip, payload.size() - skip, offset, 0);
    }
    if (!pwriteAll(payload.data(), payload.size(), offset)) return false;
    index_.records.push_back({static_cast<uint32_t>(offset), size, encipher, compressed});
    if (name) index_.addName(key, static_cast<uint32_t>(index_.records.size()));
    dataEnd_ = offset + payload.size();
    dirty_ = true;
    return true;
}

bool BlobFile::writeFile(const char* path, bool encipher, bool compress) {
    if (!path) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad() || bytes.size() > 0x7FFFFFFFu) return false;
    static const char empty = 0;
    return writeEntry(path, bytes.empty() ? &empty : bytes.data(), static_cast<int>(bytes.size()), encipher, compress);
}

bool BlobFile::findEntryIndex(const BlobNameKey& key) {
    if (!isOpen()) return false;
    if (directory_) return directory_->findEntry(key) >= 0;
    return index_.find(key) != 0;
}

bool BlobFile::findEntryIndex(const char* name) {
    if (!name) return false;
    return findEntryIndex(BlobNameKey(name));
}

int BlobFile::entryNumber(const char* name) {
    if (!isOpen()) return name ? 0 : -1;
    if (directory_) {
        if (!name) return simple_->recordCount() > 0 ? simple_->recordCount() : -1;
        return directory_->findEntry(name);
    }
    if (!name) return index_.records.empty() ? -1 : static_cast<int>(index_.records.size());
    return static_cast<int>(index_.find(BlobNameKey(name)));
}

bool BlobFile::hasEntry(int n) {
    if (directory_) return n >= 0 && n < simple_->recordCount();
    return fd_ >= 0 && n >= 1 && static_cast<size_t>(n) <= index_.records.size();
}

bool BlobFile::findEntry(const char* name) {
    if (!name || !isOpen()) {
        deselect();
        return false;
    }
    if (directory_) {
        int n = directory_->findEntry(name);
        deselect();
        if (n < 0) return false;
        selected_ = n;
        hasSelection_ = true;
        return true;
    }
    int n = static_cast<int>(index_.find(BlobNameKey(name)));
    return selectEntry(n);
}

bool BlobFile::selectEntry(int n) {
    deselect();
    if (!isOpen() || mode_ == 2 || !hasEntry(n)) return false;
    if (directory_) {
        selected_ = n;
        hasSelection_ = true;
        return true;
    }
    const auto& r = index_.records[n - 1];
    uint32_t compressedLength = 0;
    // The entry must lie within the file before anything is read or allocated.
    if (r.compressed) {
        unsigned char lb[4];
        if (uint64_t(r.offset) + 4 > fileSize_ || !preadAll(lb, 4, r.offset)) return false;
        compressedLength = get32(lb);
        if (uint64_t(r.offset) + 4 + compressedLength > fileSize_) return false;
        if (static_cast<uint64_t>(r.size) > blobMaxInflated(compressedLength)) return false;
    } else if (uint64_t(r.offset) + static_cast<uint64_t>(r.size) > fileSize_) {
        return false;
    }
    selected_ = n;
    hasSelection_ = true;
    selOffset_ = r.offset;
    selSize_ = r.size;
    selEnciphered_ = r.enciphered;
    selCompressed_ = r.compressed;
    selCompressedLength_ = compressedLength;
    position_ = 0;
    return true;
}

int BlobFile::read(void* buffer, int length) {
    if (!isOpen() || mode_ == 2 || !hasSelection_ || length <= 0) return -1;
    if (directory_) {
        if (!buffer) return -1;
        BlobLocation location;
        if (!simple_->blobread(selected_, &location, position_, length, buffer)) return -1;
        position_ += length;
        return length;
    }
    int left = selSize_ - position_;
    if (length > left) length = left;
    if (length <= 0) return 0;
    if (!buffer) return -1;
    auto* out = static_cast<unsigned char*>(buffer);
    bool whole = selCompressed_ || (selEnciphered_ && !cipher().positionable());
    if (whole && (position_ != 0 || length != selSize_)) return -1;
    if (selCompressed_) {
        std::vector<unsigned char> packed(selCompressedLength_);
        if (!preadAll(packed.data(), packed.size(), uint64_t(selOffset_) + 4)) return -1;
        if (selEnciphered_) cipher().apply(packed.data(), packed.size(), selOffset_, 0);
        if (!blobGunzip(packed.data(), packed.size(), out, static_cast<size_t>(selSize_))) return -1;
    } else {
        if (!preadAll(out, static_cast<size_t>(length), uint64_t(selOffset_) + position_)) return -1;
        if (selEnciphered_) cipher().apply(out, static_cast<size_t>(length), selOffset_, position_);
    }
    position_ += length;
    return length;
}

bool BlobFile::seek(int offset) {
    if (!hasSelection_ || offset < 0) return false;
    if (!directory_ && offset >= selSize_) return false;
    position_ = offset;
    return true;
}

int BlobFile::tell() const { return hasSelection_ ? position_ : -1; }

int BlobFile::entrySize() const {
    if (!hasSelection_ || directory_) return -1;
    return selSize_;
}

bool BlobFile::closeEntry() {
    bool was = hasSelection_;
    deselect();
    return was;
}

void* BlobFile::readEntry(int n, BlobEntryInfo* info, int offset, int length, void* buffer) {
    if (directory_ || !selectEntry(n)) return nullptr;
    if (offset < 0 || length < 0 || offset > selSize_) {
        deselect();
        return nullptr;
    }
    if (length == 0) length = selSize_ - offset;
    if (int64_t(offset) + length > selSize_) {
        deselect();
        return nullptr;
    }
    if (info) {
        info->offset = selOffset_;
        info->size = selSize_;
        info->enciphered = selEnciphered_;
    }
    bool allocated = false;
    if (!buffer) {
        buffer = std::malloc(length > 0 ? static_cast<size_t>(length) : 1);
        if (!buffer) {
            deselect();
            return nullptr;
        }
        allocated = true;
    }
    bool ok = true;
    if (length > 0) {
        position_ = offset;
        ok = read(buffer, length) == length;
    }
    deselect();
    if (!ok) {
        if (allocated) std::free(buffer);
        return nullptr;
    }
    return buffer;
}

bool BlobFile::extractEntry(const char* path) {
    if (!path || !hasSelection_ || directory_) return false;
    std::vector<unsigned char> bytes(static_cast<size_t>(selSize_));
    int keep = position_;
    position_ = 0;
    bool ok = selSize_ == 0 || read(bytes.data(), selSize_) == selSize_;
    position_ = keep;
    if (!ok) return false;
    // Written to a fresh file of an unpredictable name beside the target, then
    // renamed over it.
    AtomicFile out(path, AtomicFile::Perms::Fixed0644);
    FILE* f = out.file();
    if (!f) return false;
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) return false;
    return out.commit();
}
