/*
 * Checks the directory that maps entry names to record numbers of a tile archive, at three levels:
 * the hash table with its binary dump, the loader that chooses between dump and XML, and BlobFile
 * reading records through it. Names are not stored, only their hash and 16-byte digest, so lookups
 * compare digests. Loading from XML writes a dump beside it, and later loads prefer that dump as
 * long as it is intact.
 */
#include "UtilsLib/BlobDirectory.h"
#include "UtilsLib/BlobFile.h"
#include "UtilsLib/BlobNameKey.h"
#include "UtilsLib/BlobObject.h"

#include "geometry/core/KexUtils.h"
#include "tests/support/KexCapture.h"
#include "tests/support/TestData.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Keeps the full hash in indexInTable, not yet reduced to a bucket number. The entry comes from
// new: tests that do not pass it on to insert() hold it in a unique_ptr.
blobHashEntry* entryFor(const char* name, int record) {
    BlobNameKey key(name);
    auto* e = new blobHashEntry;
    e->indexInTable = key.hash;
    e->indexInBlob = record;
    std::memcpy(e->md5Key, key.digest.bytes(), 16);
    return e;
}

// Copies the bytes as they lie in memory, so the result is little-endian on a little-endian host.
std::string le32(uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }

// The XML line of one named record.
std::string hashElement(const char* name, int record) {
    // The attributes are t for the full hash, b for the record number and m for the digest as four
    // decimal words joined by #.
    std::unique_ptr<blobHashEntry> e(entryFor(name, record));
    return "<hash t=\"" + std::to_string(e->indexInTable) + "\" b=\"" + std::to_string(record) + "\" m=\"" +
           std::to_string(e->md5Key[0]) + "#" + std::to_string(e->md5Key[1]) + "#" + std::to_string(e->md5Key[2]) +
           "#" + std::to_string(e->md5Key[3]) + "\"/>\n";
}

TEST(BlobHashTable, DumpRoundTripAndLookups) {
    test::TempDir dir;
    std::string dump = dir.file("d.xml.hashDump");
    std::vector<std::string> names;
    for (int i = 0; i < 300; ++i) names.push_back("tile_" + std::to_string(i));
    {
        directoryInterface d;
        d.setTableSize(7);  // small: long chains
        for (int i = 0; i < 300; ++i) d.insert(entryFor(names[i].c_str(), i));
        d.insert(entryFor("12.34.5.height", 999));
        ASSERT_TRUE(d.dumpBinary(dump.c_str()));
        // 5 + 65536 is 65541, whose low 16 bits are 5 again, so the name 12.34.5.height is found.
        // The last argument chooses what is looked up: 1 finds that record, while 0 and 3 give -1
        // and 0 for the same tile.
        EXPECT_EQ(d.table().lookupTile(12, 34, 5 + 65536, 1), 999);  // n taken as 16 bits
        EXPECT_EQ(d.table().lookupTile(12, 34, 5, 0), -1);
        EXPECT_EQ(d.table().lookupTile(12, 34, 5, 3), 0);
    }
    // Three header words make 12 bytes and each entry takes ten words, 40 bytes: 12 + 301 * 40 =
    // 12052.
    EXPECT_EQ(fs::file_size(dump), 12u + 301u * 40u);
    directoryInterface d;
    ASSERT_TRUE(d.readBinary(dump.c_str()));
    EXPECT_EQ(d.table().getCount(), 301);
    EXPECT_EQ(d.table().getBucketCount(), HashTable::bucketCountFor(7));
    for (int i = 0; i < 300; ++i) ASSERT_EQ(d.findEntry(names[i].c_str()), i) << names[i];
    // Same bucket, other digest: missing.
    EXPECT_EQ(d.findEntry("not there"), -1);
    EXPECT_EQ(d.findEntry(""), -1);
}

TEST(BlobHashTable, ByteReversedDump) {
    test::TempDir dir;
    std::string dump = dir.file("r.hashDump");
    std::unique_ptr<blobHashEntry> e(entryFor("name", 42));
    // Swaps the word before le32 writes it out, which gives the dump of a machine with the other
    // byte order.
    auto be = [](uint32_t v) {
        swapBytes(&v, 4);
        return le32(v);
    };
    // Header: magic, one entry, five buckets. Entry: bucket number, three zero words, record
    // number, full hash, then the digest. The bucket has to be the hash modulo the bucket count,
    // or the lookup would search another chain.
    std::string bytes = be(211969) + be(1) + be(5) + be(e->indexInTable % 5) + be(0) + be(0) + be(0) + be(42) +
                        be(e->indexInTable);
    // The digest is swapped word by word like the other fields, although it is a string of bytes.
    for (uint32_t w : e->md5Key) bytes += be(w);
    test::writeFile(dump, bytes);
    directoryInterface d;
    ASSERT_TRUE(d.readBinary(dump.c_str()));
    EXPECT_EQ(d.findEntry("name"), 42);
}

// Damaged dumps are refused, so that the loader falls back to the XML.
TEST(BlobHashTable, DamagedDumpsAreRefused) {
    test::TempDir dir;
    std::unique_ptr<blobHashEntry> e(entryFor("name", 1));
    // Goes into bucket 0, the only one there is when the header says one bucket. The out-of-range
    // case replaces this first word by 1.
    std::string entry = le32(0) + le32(0) + le32(0) + le32(0) + le32(1) + le32(e->indexInTable);
    for (uint32_t w : e->md5Key) entry += le32(w);
    struct Case {
        const char* what;
        std::string bytes;
        bool ok;
    } cases[] = {
        {"empty table", le32(211969) + le32(0) + le32(1), true},
        {"zero buckets", le32(211969) + le32(0) + le32(0), false},
        {"bad magic", le32(7) + le32(0) + le32(1), false},
        {"no length", le32(211969), false},
        {"truncated entries", le32(211969) + le32(2) + le32(1) + entry + entry.substr(0, 20), false},
        {"bucket out of range", le32(211969) + le32(1) + le32(1) + le32(1) + entry.substr(4), false},
        {"huge length", le32(211969) + le32(0x10000000) + le32(1) + entry, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string path = dir.file("x.hashDump");
        test::writeFile(path, c.bytes);
        test::KexCapture cap;
        directoryInterface d;
        EXPECT_EQ(d.readBinary(path.c_str()), c.ok);
        // The truncated case holds a complete entry for this name before the cut, so -1 also shows
        // that nothing of a refused dump stays in the table.
        EXPECT_EQ(d.findEntry("name"), -1);
    }
    directoryInterface d;
    EXPECT_FALSE(d.readBinary(dir.file("missing").c_str()));
    // A dump that cannot be written is reported as failed and leaves no file.
    d.insert(entryFor("name", 1));
    test::KexCapture cap;
    std::string unwritable = dir.file("no/such/folder/x.hashDump");
    EXPECT_FALSE(d.dumpBinary(unwritable.c_str()));
    EXPECT_TRUE(cap.has(4, "not created"));
    EXPECT_FALSE(fs::exists(unwritable));
}

class DirectoryBackedArchive : public ::testing::Test {
protected:
    // The inner scope closes the archive before the XML is written. The XML puts other elements
    // between the two hash lines, so the loader must not expect them in one block.
    void SetUp() override {
        path = dir.file("tiles.pne");
        {
            blobObject b(path.c_str(), true);
            ASSERT_EQ(b.appendRecord("first record", 12, false), 0);
            ASSERT_EQ(b.appendRecord("second", 6, true), 1);
        }
        xml = "<?xml version=\"1.0\"?>\n<root>\n" + hashElement("a/one", 0) + "<directory n=\"2\"/>\n" +
              "<file name=\"tiles.pne\"/>\n" + hashElement("a/two", 1) + "</root>\n";
        test::writeFile(path + ".xml", xml);
    }
    test::TempDir dir;
    std::string path;
    std::string xml;
};

TEST_F(DirectoryBackedArchive, LoadsFromXmlThenFromTheDump) {
    xmlDirectory handler(path + ".xml");
    std::unique_ptr<directoryInterface> d(loadBlobDirectory(&handler));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->findEntry("a/one"), 0);
    EXPECT_EQ(d->findEntry("a/two"), 1);
    EXPECT_EQ(d->blobFileName(), "tiles.pne");
    ASSERT_TRUE(fs::exists(path + ".xml.hashDump"));

    // The dump is read instead of the XML from now on.
    test::writeFile(path + ".xml", "<root/>");
    // The XML no longer names any record, so a/two can only come from the dump.
    std::unique_ptr<directoryInterface> again(loadBlobDirectory(&handler));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->findEntry("a/two"), 1);

    // A damaged dump is not preferred: the XML is read and the dump rebuilt.
    test::writeFile(path + ".xml", xml);
    // Announces five entries but holds five bytes after the header.
    test::writeFile(path + ".xml.hashDump", le32(211969) + le32(5) + le32(3) + "short");
    {
        test::KexCapture cap;
        std::unique_ptr<directoryInterface> rebuilt(loadBlobDirectory(&handler));
        ASSERT_TRUE(rebuilt);
        EXPECT_EQ(rebuilt->findEntry("a/one"), 0);
    }
    // Reading the dump directly proves that it was written anew; the loader alone could have
    // answered from the XML.
    directoryInterface fromDump;
    EXPECT_TRUE(fromDump.readBinary((path + ".xml.hashDump").c_str()));
    EXPECT_EQ(fromDump.findEntry("a/two"), 1);

    // Not well-formed, no dump: nothing loads.
    fs::remove(path + ".xml.hashDump");
    test::writeFile(path + ".xml", "<root><hash");
    test::KexCapture cap;
    EXPECT_EQ(loadBlobDirectory(&handler), nullptr);
}

TEST_F(DirectoryBackedArchive, ReadThroughBlobFile) {
    BlobFile b;
    // An archive with such a directory cannot be opened for writing, unlike one with its own
    // index.
    EXPECT_FALSE(b.open(path.c_str(), 1, 0));  // read-only only
    ASSERT_TRUE(b.open(path.c_str(), 0, 0));
    EXPECT_TRUE(b.isDirectoryBacked());
    EXPECT_TRUE(b.findEntryIndex("a/one"));
    EXPECT_FALSE(b.findEntryIndex("a/three"));
    // Record numbers start at 0 here, whereas entries of an archive with its own index start at 1.
    EXPECT_TRUE(b.hasEntry(0));
    EXPECT_TRUE(b.hasEntry(1));
    EXPECT_FALSE(b.hasEntry(2));
    ASSERT_TRUE(b.findEntry("a/one"));
    // The size is not known for these records, so callers must bring it themselves: reading past
    // the end gives -1 instead of a shortened count.
    EXPECT_EQ(b.entrySize(), -1);
    char buf[16];
    EXPECT_EQ(b.read(buf, 5), 5);
    EXPECT_EQ(b.read(buf + 5, 7), 7);
    EXPECT_EQ(std::string(buf, 12), "first record");
    {
        test::KexCapture cap;
        EXPECT_EQ(b.read(buf, 1), -1);  // past the record's end
    }
    ASSERT_TRUE(b.findEntry("a/two"));
    EXPECT_TRUE(b.seek(2));
    EXPECT_EQ(b.read(buf, 4), 4);
    EXPECT_EQ(std::string(buf, 4), "cond");
    EXPECT_FALSE(b.writeEntry("x", "x", 1, false, false));
    // Closed before the archive is opened a second time to count its records.
    EXPECT_TRUE(b.close());
    // Reading left both files as they were.
    blobObject check(path.c_str(), true);
    EXPECT_EQ(check.recordCount(), 2);
}

}  // namespace
