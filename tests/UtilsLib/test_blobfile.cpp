/*
 * Checks BlobFile against archives it writes itself and against archives put together byte by
 * byte, for old, unusual or damaged layouts. An archive is a header with the offset of the index,
 * the entry data, and the index with one record per entry and a hash table of name digests.
 * Entries are numbered from 1 in the order written, and names are optional. Appended data become
 * visible to other readers only once writeIndex() or close() has written a new index, which the
 * tests use to look at the states in between.
 */
#include "UtilsLib/BlobFile.h"
#include "UtilsLib/BlobGzip.h"

#include "tests/support/TestData.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The same n and seed give the same bytes, so expected contents can be computed again instead of
// being kept. With seed 1 the bytes start 7, 38, 69, and byte 8 is 248 + 7 + 1 = 256, stored as 0.
// The term i >> 3 keeps the pattern from repeating after 256 bytes.
std::string bytesOf(int n, int seed) {
    std::string s;
    for (int i = 0; i < n; ++i) s.push_back(static_cast<char>((i * 31 + seed * 7 + (i >> 3)) & 0xFF));
    return s;
}

// Failures come back as readable text, so that a failing comparison shows what went wrong.
std::string readWhole(BlobFile& b, const char* name) {
    if (!b.findEntry(name)) return "<missing>";
    std::string out(static_cast<size_t>(b.entrySize()), '\0');
    // An empty entry is not read at all, because read() with a length of 0 returns -1.
    if (!out.empty() && b.read(out.data(), static_cast<int>(out.size())) != static_cast<int>(out.size())) return "<error>";
    return out;
}

// Builds archive files byte by byte, for layouts the writer does not produce.
struct Raw {
    // Numbers are appended low byte first, whatever the host's byte order. Each appending method
    // returns the object, so calls can be chained in the order of the file's fields.
    std::string s;
    Raw& u8(unsigned v) {
        s.push_back(static_cast<char>(v));
        return *this;
    }
    Raw& u16(unsigned v) { return u8(v & 0xFF).u8((v >> 8) & 0xFF); }
    Raw& u32(uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
    Raw& bytes(const std::string& b) {
        s += b;
        return *this;
    }
    // Overwrites four bytes that must already exist. It fills in the index offset, which is known
    // only after the data have been appended.
    void set32(size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>(v >> (8 * i));
    }
    // The table holds the digest in place of the name, always 16 bytes or four words.
    Raw& digest(const char* name) {
        BlobNameKey k(name);
        s.append(reinterpret_cast<const char*>(k.digest.bytes()), 16);
        return *this;
    }
};

// One bucket holding the given names (entries 1..n in order) as words.
Raw nameWords(const std::vector<const char*>& names) {
    // Words are the bucket count, then for each name its entry number and four digest words, then
    // 0 as the end of the chain. Numbering from 1 keeps 0 free for that mark. One name gives 1 + 5
    // + 1 = 7 words, or 28 bytes.
    Raw w;
    w.u32(1);
    for (size_t i = 0; i < names.size(); ++i) w.u32(static_cast<uint32_t>(i + 1)).digest(names[i]);
    w.u32(0);
    return w;
}

// A current-layout archive with plain entries, header length h, record length r.
std::string currentArchive(const std::vector<std::pair<const char*, std::string>>& entries, int h = 3, int r = 9) {
    Raw a;
    // The header takes 4 + 4 + 2 + 2 + 2 + 1 = 15 bytes, so the first entry's data start at offset
    // 15. The second field is the index offset, left 0 until the data are in place.
    a.u32(0x07A0AB78).u32(0).u16(5).u16(3).u16(3).u8(0);
    std::vector<uint32_t> offsets;
    for (auto& e : entries) {
        offsets.push_back(static_cast<uint32_t>(a.s.size()));
        a.bytes(e.second);
    }
    a.set32(4, static_cast<uint32_t>(a.s.size()));
    // h counts the bytes that follow it in the index header: two for r and one for the flags,
    // hence at least 3. Anything above that is padding a reader has to skip.
    a.u32(static_cast<uint32_t>(entries.size())).u16(h).u16(r).u8(0);
    for (int i = 3; i < h; ++i) a.u8(0xEE);
    for (size_t i = 0; i < entries.size(); ++i) {
        // Offset, size and flags make 9 bytes; a larger r adds filler to each record. With r = 12
        // the records lie 12 bytes apart.
        a.u32(offsets[i]).u32(static_cast<uint32_t>(entries[i].second.size())).u8(0);
        for (int k = 9; k < r; ++k) a.u8(0xDD);
    }
    std::vector<const char*> names;
    for (auto& e : entries) names.push_back(e.first);
    Raw words = nameWords(names);
    // The table follows the records: a flags byte, 0 for uncompressed, then its length in words,
    // then the words.
    a.u8(0).u32(static_cast<uint32_t>(words.s.size() / 4)).bytes(words.s);
    return a.s;
}

TEST(BlobFile, WriteCloseReopenRead) {
    test::TempDir dir;
    std::string path = dir.file("a.blob");
    {
        BlobFile b;
        ASSERT_TRUE(b.open(path.c_str(), 1, 0));
        EXPECT_FALSE(b.open(path.c_str(), 1, 0));  // already open
        // With nullptr the call returns the last entry number; an archive without entries gives
        // -1.
        EXPECT_EQ(b.entryNumber(nullptr), -1);
        ASSERT_TRUE(b.writeEntry("a", "0123456789", 10, false, false));
        ASSERT_TRUE(b.writeEntry(nullptr, "first unnamed", 13, false, false));
        ASSERT_TRUE(b.writeEntry(nullptr, "second", 6, false, false));
        ASSERT_TRUE(b.writeEntry("empty", "", 0, false, false));
        // The size is compared to show that a duplicate name is refused before any data reach the
        // file.
        auto size = fs::file_size(path);
        EXPECT_FALSE(b.writeEntry("a", "other", 5, false, false));  // names are unique
        EXPECT_EQ(fs::file_size(path), size);
        EXPECT_FALSE(b.writeEntry("n", nullptr, 3, false, false));
        EXPECT_FALSE(b.writeEntry("n", "x", -1, false, false));
        EXPECT_TRUE(b.close());
        EXPECT_FALSE(b.close());
    }
    BlobFile b(path.c_str(), 0, 0);
    ASSERT_TRUE(b.isOpen());
    EXPECT_EQ(b.entryNumber("a"), 1);
    // Unnamed entries take numbers too: a is 1, the two unnamed ones are 2 and 3, empty is 4. An
    // unknown name gives 0, which is no entry number.
    EXPECT_EQ(b.entryNumber("empty"), 4);
    EXPECT_EQ(b.entryNumber("never"), 0);
    EXPECT_EQ(b.entryNumber(nullptr), 4);
    EXPECT_FALSE(b.findEntryIndex("never"));
    EXPECT_TRUE(b.hasEntry(4));
    EXPECT_FALSE(b.hasEntry(0));
    EXPECT_FALSE(b.hasEntry(5));
    EXPECT_FALSE(b.writeEntry("x", "x", 1, false, false));  // read-only
    EXPECT_FALSE(b.writeIndex());

    ASSERT_TRUE(b.findEntry("a"));
    EXPECT_EQ(b.entrySize(), 10);
    char buf[16] = {};
    EXPECT_EQ(b.read(buf, 4), 4);
    EXPECT_EQ(b.tell(), 4);
    EXPECT_EQ(b.read(buf + 4, 100), 6);  // cut to what is left
    EXPECT_EQ(std::string(buf, 10), "0123456789");
    // At the end read() returns 0, which differs from the -1 for a bad request such as a length of
    // 0. The end is no valid seek target: with 10 bytes, 9 is the last one.
    EXPECT_EQ(b.read(buf, 1), 0);
    EXPECT_FALSE(b.seek(10));
    EXPECT_TRUE(b.seek(9));
    EXPECT_EQ(b.read(buf, 1), 1);
    EXPECT_EQ(buf[0], '9');
    EXPECT_EQ(b.read(buf, 0), -1);

    ASSERT_TRUE(b.selectEntry(3));
    EXPECT_EQ(b.read(buf, 16), 6);
    EXPECT_EQ(std::string(buf, 6), "second");
    EXPECT_TRUE(b.closeEntry());
    EXPECT_FALSE(b.closeEntry());
    EXPECT_EQ(b.tell(), -1);
    EXPECT_EQ(b.entrySize(), -1);
    // A failed search also drops an earlier selection, so a later read cannot return data of the
    // wrong entry.
    EXPECT_FALSE(b.findEntry("never"));
    EXPECT_EQ(b.tell(), -1);  // nothing stays selected

    BlobEntryInfo info;
    // Starts at byte 6, and a length of 0 means up to the end: 13 - 6 = 7 bytes. info.size still
    // gives the whole entry. The buffer belongs to the caller and is released with std::free.
    void* part = b.readEntry(2, &info, 6, 0, nullptr);
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(std::string(static_cast<char*>(part), 7), "unnamed");
    EXPECT_EQ(info.size, 13);
    EXPECT_FALSE(info.enciphered);
    std::free(part);
    // 10 + 4 = 14 exceeds the 13 bytes. The request is refused, not shortened as read() would do.
    EXPECT_EQ(b.readEntry(2, &info, 10, 4, nullptr), nullptr);  // beyond the size
    EXPECT_EQ(b.readEntry(9, &info, 0, 0, nullptr), nullptr);

    ASSERT_TRUE(b.findEntry("a"));
    std::string out = dir.file("out.bin");
    // The old file is longer than the entry, so leftovers would show if it were overwritten
    // without being cut.
    test::writeFile(out, "old longer contents");
    EXPECT_TRUE(b.extractEntry(out.c_str()));
    EXPECT_EQ(test::readFile(out), "0123456789");

    // Mode 2 writes but does not read.
    b.close();
    BlobFile w(path.c_str(), 2, 0);
    ASSERT_TRUE(w.isOpen());
    EXPECT_FALSE(w.findEntry("a"));
    EXPECT_TRUE(w.writeEntry("b", "bb", 2, false, false));
    EXPECT_TRUE(w.close());
    BlobFile r(path.c_str(), 0, 0);
    EXPECT_EQ(readWhole(r, "a"), "0123456789");
    EXPECT_EQ(readWhole(r, "b"), "bb");
    EXPECT_EQ(readWhole(r, "empty"), "");
}

TEST(BlobFile, CompressionKinds) {
    test::TempDir dir;
    std::string path = dir.file("c.blob");
    const std::string small = bytesOf(49, 1);
    const std::string same(1000, 'z');
    const std::string other(3000, 'q');
    const std::string noise = bytesOf(200, 3);
    {
        BlobFile b(path.c_str(), 1, 2);
        ASSERT_TRUE(b.isOpen());
        ASSERT_TRUE(b.writeEntry("small", small.data(), 49, false, false));
        // The data are in the file right after writeEntry(), before any index, so the size shows
        // how each entry was stored.
        EXPECT_EQ(fs::file_size(path), 15u + 49u);  // too short: plain
        ASSERT_TRUE(b.writeEntry("same", same.data(), 1000, false, false));
        EXPECT_LT(fs::file_size(path), 15u + 49u + 100u);  // stored compressed
        ASSERT_TRUE(b.writeEntry("other", other.data(), 3000, false, false));
        ASSERT_TRUE(b.close());
    }
    {
        BlobFile b(path.c_str(), 0, 0);
        EXPECT_EQ(b.kind(), 2);
        EXPECT_EQ(readWhole(b, "small"), small);
        EXPECT_EQ(readWhole(b, "same"), same);
        EXPECT_EQ(readWhole(b, "other"), other);
        ASSERT_TRUE(b.findEntry("same"));
        char buf[10];
        EXPECT_EQ(b.read(buf, 10), -1);  // compressed entries are read whole only
        // A part of a compressed entry is refused here as well, although bytes 5 to 14 lie within
        // its 1000.
        EXPECT_EQ(b.readEntry(2, nullptr, 5, 10, nullptr), nullptr);
    }
    // Kind 1 compresses on request only.
    std::string k1 = dir.file("k1.blob");
    {
        BlobFile b(k1.c_str(), 1, 1);
        ASSERT_TRUE(b.writeEntry("plain", same.data(), 1000, false, false));
        EXPECT_EQ(fs::file_size(k1), 15u + 1000u);
        ASSERT_TRUE(b.writeEntry("packed", same.data(), 1000, false, true));
        EXPECT_LT(fs::file_size(k1), 15u + 1100u);
        ASSERT_TRUE(b.writeEntry("noise", noise.data(), 200, false, true));  // does not pay: plain
        // 1000 plain bytes and 200 of noise already make 1200, and the packed entry comes on top.
        EXPECT_GE(fs::file_size(k1), 15u + 1200u);
        ASSERT_TRUE(b.close());
    }
    BlobFile b(k1.c_str(), 0, 0);
    EXPECT_EQ(readWhole(b, "plain"), same);
    EXPECT_EQ(readWhole(b, "packed"), same);
    EXPECT_EQ(readWhole(b, "noise"), noise);
}

TEST(BlobFile, EncipheredEntriesRoundTrip) {
    test::TempDir dir;
    std::string path = dir.file("e.blob");
    const std::string text = bytesOf(500, 9);
    const std::string same(800, 'k');
    {
        BlobFile b(path.c_str(), 1, 1);
        ASSERT_TRUE(b.writeEntry("plain", text.data(), 500, true, false));
        // The last two flags ask for enciphering and compression. Both together must be undone in
        // the right order when reading.
        ASSERT_TRUE(b.writeEntry("packed", same.data(), 800, true, true));
        ASSERT_TRUE(b.close());
    }
    EXPECT_EQ(test::readFile(path).find(text.substr(0, 40)), std::string::npos);  // not in the clear
    BlobFile b(path.c_str(), 0, 0);
    EXPECT_EQ(readWhole(b, "plain"), text);
    EXPECT_EQ(readWhole(b, "packed"), same);
    BlobEntryInfo info;
    // The part starts in the middle of the entry, so the cipher has to be brought to byte 123
    // first; starting it afresh there would give other bytes.
    void* part = b.readEntry(1, &info, 123, 50, nullptr);  // positioned deciphering
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(std::string(static_cast<char*>(part), 50), text.substr(123, 50));
    EXPECT_TRUE(info.enciphered);
    std::free(part);
}

TEST(BlobFile, ReadsOldLayoutAndLongerHeaders) {
    test::TempDir dir;
    // Old layout: no versions, 8-byte records with the enciphered bit 31.
    Raw old;
    // The header is only 8 bytes long, so hello lies at 8, world! at 13 and the index at 19. The
    // records below repeat these offsets with the sizes 5 and 6.
    old.u32(0x07A0AB73).u32(0).bytes("hello").bytes("world!");
    old.set32(4, static_cast<uint32_t>(old.s.size()));
    old.u32(2).u32(8).u32(5).u32(13).u32(6);
    old.u32(1);                                        // one bucket
    // Entry 2 stands before entry 1: a chain need not follow the entry numbers.
    old.u32(2).digest("w").u32(1).digest("h").u32(0);  // its chain
    std::string oldPath = dir.file("old.blob");
    test::writeFile(oldPath, old.s);
    {
        BlobFile b(oldPath.c_str(), 0, 0);
        ASSERT_TRUE(b.isOpen());
        EXPECT_EQ(readWhole(b, "h"), "hello");
        EXPECT_EQ(readWhole(b, "w"), "world!");
    }
    // Old archives can be read but not appended to, and the refused attempts must leave every byte
    // as it was.
    for (int mode : {1, 2}) {
        BlobFile b;
        EXPECT_FALSE(b.open(oldPath.c_str(), mode, 0));
    }
    EXPECT_EQ(test::readFile(oldPath), old.s);

    std::string longer = dir.file("long.blob");
    // Two bytes of padding in the index header and three in each record: the reader has to step by
    // the lengths stored in the file, not by those it knows.
    test::writeFile(longer, currentArchive({{"x", "xx"}, {"y", "yyy"}}, 5, 12));
    BlobFile b(longer.c_str(), 0, 0);
    ASSERT_TRUE(b.isOpen());
    EXPECT_EQ(readWhole(b, "x"), "xx");
    EXPECT_EQ(readWhole(b, "y"), "yyy");
}

struct HostileCase {
    const char* what;
    std::string bytes;
    bool opens;  // opens, but the entry cannot be selected
};

TEST(BlobFile, RefusesHostileArchives) {
    test::TempDir dir;
    const std::string good = currentArchive({{"x", "abc"}});
    // Offsets within `good`: index at 18: count 18, h 22, r 24, record 27
    // (offset 27, size 31, flags 35), table flags 36, words 37, words 41.
    auto patched = [&](size_t at, uint32_t v, int width = 4) {
        std::string s = good;
        for (int i = 0; i < width; ++i) s[at + i] = static_cast<char>(v >> (8 * i));
        return s;
    };
    std::string bomb;
    {
        // A compressed entry whose stream inflates far beyond its declared size.
        std::string zeros(4 << 20, '\0');
        std::vector<unsigned char> packed;
        ASSERT_TRUE(blobGzip(reinterpret_cast<const unsigned char*>(zeros.data()), zeros.size(), packed));
        Raw a;
        a.u32(0x07A0AB78).u32(0).u16(5).u16(3).u16(3).u8(2);
        // A compressed entry is stored as the length of its packed stream followed by the stream.
        // The record below gives the size after inflating, here 1000 for a stream of 4 MiB, and
        // flag 2 for compressed.
        a.u32(static_cast<uint32_t>(packed.size())).bytes(std::string(packed.begin(), packed.end()));
        a.set32(4, static_cast<uint32_t>(a.s.size()));
        a.u32(1).u16(3).u16(9).u8(0).u32(15).u32(1000).u8(2);
        Raw w = nameWords({"bomb"});
        a.u8(0).u32(static_cast<uint32_t>(w.s.size() / 4)).bytes(w.s);
        bomb = a.s;
    }
    std::string bigClaim = bomb;  // claims 2 GB from a few kilobytes
    {
        Raw r;
        r.u32(0x7FFFFFF0);
        // Counted from the end: 28 bytes of table words, 5 for the table's flags and word count,
        // and 5 for the record's size and flags, which leaves the start of the size field.
        size_t recordSize = bomb.size() - 4 * 7 - 5 - 5;  // the size field of the record
        bigClaim.replace(recordSize, 4, r.s);
    }
    std::string packedTable;
    {
        // A compressed name table that declares more words than it inflates to.
        Raw w = nameWords({"x"});
        std::vector<unsigned char> packed;
        ASSERT_TRUE(blobGzip(reinterpret_cast<const unsigned char*>(w.s.data()), w.s.size(), packed));
        Raw a;
        // The first 36 bytes run up to the end of the entry record. The new table has flag 1 for
        // packed and claims 1000 words, while its stream inflates to 7.
        a.bytes(good.substr(0, 36)).u8(1).u32(1000).u32(static_cast<uint32_t>(packed.size()));
        a.bytes(std::string(packed.begin(), packed.end()));
        packedTable = a.s;
    }
    const HostileCase cases[] = {
        {"count 0", patched(18, 0), false},
        {"count beyond the file", patched(18, 0x10000000), false},
        {"record length 8", patched(24, 8, 2), false},
        {"index offset past the end", patched(4, 1u << 30), false},
        {"index offset inside the header", patched(4, 7), false},
        {"version 4", patched(8, 4, 2), false},
        {"word count beyond the file", patched(37, 0x40000000), false},
        {"bucket count 0", patched(41, 0), false},
        {"bucket count beyond the words", patched(41, 50), false},
        {"entry number beyond the count", patched(45, 2), false},
        {"chain ends inside", good.substr(0, good.size() - 4), false},
        {"packed table of the wrong size", packedTable, false},
        {"entry past the end", patched(27, 0x7FFFFF00), true},
        {"entry size past the end", patched(31, 4000), true},
        {"inflation bomb", bomb, true},
        {"declared size beyond any inflation", bigClaim, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string path = dir.file("h.blob");
        test::writeFile(path, c.bytes);
        BlobFile b;
        // Damage to the index as a whole stops open(). Damage to one record or its data leaves the
        // archive open, and only that entry is lost.
        EXPECT_EQ(b.open(path.c_str(), 0, 0), c.opens);
        if (c.opens) {
            // Either outcome is accepted, a refused selection or a failing read, as long as no
            // data are returned.
            if (b.selectEntry(1)) {
                std::vector<char> buf(static_cast<size_t>(b.entrySize()));
                EXPECT_EQ(b.read(buf.data(), b.entrySize()), -1);
            }
            EXPECT_EQ(b.readEntry(1, nullptr, 0, 0, nullptr), nullptr);
        }
    }
    // The untouched archive opens.
    std::string path = dir.file("good.blob");
    test::writeFile(path, good);
    BlobFile b(path.c_str(), 0, 0);
    EXPECT_EQ(readWhole(b, "x"), "abc");
}

// The on-disk state while entries are being appended is what a crash leaves.
TEST(BlobFile, CrashBetweenAppendAndCloseKeepsTheArchive) {
    test::TempDir dir;
    std::string path = dir.file("crash.blob");
    std::string snapshot = dir.file("snapshot.blob");
    {
        BlobFile b(path.c_str(), 1, 1);
        ASSERT_TRUE(b.writeEntry("one", "first", 5, false, false));
        ASSERT_TRUE(b.writeEntry("two", std::string(600, 'w').data(), 600, false, true));
        ASSERT_TRUE(b.close());
    }
    {
        BlobFile b(path.c_str(), 1, 1);
        ASSERT_TRUE(b.isOpen());
        for (int i = 0; i < 50; ++i) {
            std::string name = "new" + std::to_string(i);
            std::string data = bytesOf(300 + i, i);
            ASSERT_TRUE(b.writeEntry(name.c_str(), data.data(), static_cast<int>(data.size()), false, i % 2 == 0));
        }
        // Copied while b is still open and has not written an index since the 50 entries. The copy
        // must still lead to the old index, so appending may touch neither that index nor the
        // header's offset to it.
        test::writeFile(snapshot, test::readFile(path));  // crash here
        {
            BlobFile s(snapshot.c_str(), 0, 0);
            ASSERT_TRUE(s.isOpen());
            EXPECT_EQ(readWhole(s, "one"), "first");
            EXPECT_EQ(readWhole(s, "two"), std::string(600, 'w'));
            EXPECT_FALSE(s.findEntryIndex("new0"));
        }
        // From here on the header leads to a new index with all 52 entries. The entry late comes
        // after it, so the next copy does not know it.
        ASSERT_TRUE(b.writeIndex());
        ASSERT_TRUE(b.writeEntry("late", "late", 4, false, false));
        test::writeFile(snapshot, test::readFile(path));  // crash after an index write
        {
            BlobFile s(snapshot.c_str(), 0, 0);
            EXPECT_EQ(readWhole(s, "new49"), bytesOf(349, 49));
            EXPECT_FALSE(s.findEntryIndex("late"));
        }
        ASSERT_TRUE(b.close());
    }
    // The crashed copy can be appended to again and stays complete.
    {
        // New data go after what the last index covers, so entries listed there survive another
        // round of appending.
        BlobFile s(snapshot.c_str(), 1, 0);
        ASSERT_TRUE(s.isOpen());
        ASSERT_TRUE(s.writeEntry("after", "after", 5, false, false));
        ASSERT_TRUE(s.close());
        BlobFile r(snapshot.c_str(), 0, 0);
        EXPECT_EQ(readWhole(r, "new10"), bytesOf(310, 10));
        EXPECT_EQ(readWhole(r, "after"), "after");
    }
    BlobFile r(path.c_str(), 0, 0);
    // Two entries from the first session, 50 from the loop and one more make 53.
    EXPECT_EQ(r.entryNumber(nullptr), 53);
    EXPECT_EQ(readWhole(r, "one"), "first");
    EXPECT_EQ(readWhole(r, "new20"), bytesOf(320, 20));
    EXPECT_EQ(readWhole(r, "late"), "late");
}

// Offsets are 32-bit in the file: an entry that would end past 4 GiB is refused.
TEST(BlobFile, RefusesEntriesBeyond32BitOffsets) {
    test::TempDir dir;
    std::string path = dir.file("big.blob");
    // 256 bytes below 4 GiB. An entry of 300 bytes cannot end below the limit from here, while 100
    // bytes fit even behind the old index of 51 bytes: 51 + 100 = 151.
    const uint32_t indexAt = 0xFFFFFF00u;
    Raw head;
    head.u32(0x07A0AB78).u32(indexAt).u16(5).u16(3).u16(3).u8(0).bytes("x");
    Raw index;
    index.u32(1).u16(3).u16(9).u8(0).u32(15).u32(1).u8(0);
    Raw w = nameWords({"x"});
    index.u8(0).u32(static_cast<uint32_t>(w.s.size() / 4)).bytes(w.s);
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, head.s.data(), head.s.size(), 0), ssize_t(head.s.size()));
    // Writing this far out leaves a hole in the file, so no 4 GiB of disk are needed. Where the
    // file system does not allow it, the test is skipped.
    if (::pwrite(fd, index.s.data(), index.s.size(), indexAt) != ssize_t(index.s.size())) {
        ::close(fd);
        GTEST_SKIP() << "no sparse files here";
    }
    ::close(fd);
    {
        BlobFile b(path.c_str(), 1, 0);
        ASSERT_TRUE(b.isOpen());
        std::string data(300, 'd');
        EXPECT_FALSE(b.writeEntry("tooFar", data.data(), 300, false, false));
        // The refused entry must not block the archive: a smaller one is still accepted
        // afterwards.
        EXPECT_TRUE(b.writeEntry("fits", data.data(), 100, false, false));
        EXPECT_TRUE(b.close());
    }
    BlobFile b(path.c_str(), 0, 0);
    EXPECT_EQ(readWhole(b, "x"), "x");
    EXPECT_EQ(readWhole(b, "fits"), std::string(100, 'd'));
    EXPECT_FALSE(b.findEntryIndex("tooFar"));
}

TEST(BlobFile, OpenFailures) {
    test::TempDir dir;
    // One object serves all attempts. open() refuses while an archive is open, so each failed
    // attempt has to leave the object closed for the last one to succeed.
    BlobFile b;
    EXPECT_FALSE(b.open(dir.file("missing").c_str(), 0, 0));
    EXPECT_FALSE(fs::exists(dir.file("missing")));
    std::string shortFile = dir.file("short");
    test::writeFile(shortFile, "ab");
    EXPECT_FALSE(b.open(shortFile.c_str(), 0, 0));
    std::string other = dir.file("other");
    test::writeFile(other, "not an archive at all");
    EXPECT_FALSE(b.open(other.c_str(), 0, 0));
    // Mode 1 creates a file where there is none, but must not replace an existing one that is no
    // archive.
    EXPECT_FALSE(b.open(other.c_str(), 1, 0));
    EXPECT_EQ(test::readFile(other), "not an archive at all");
    // An archive closed without entries has no index and does not open again.
    std::string empty = dir.file("empty.blob");
    ASSERT_TRUE(b.open(empty.c_str(), 1, 7));
    // The size of the name table can be set once; a second call fails even with the same value.
    EXPECT_TRUE(b.setNameTableSize(10));
    EXPECT_FALSE(b.setNameTableSize(10));
    EXPECT_TRUE(b.close());
    // Just the header: closing without entries writes no index.
    EXPECT_EQ(fs::file_size(empty), 15u);
    EXPECT_FALSE(b.open(empty.c_str(), 0, 0));
}

}  // namespace
