/*
 * Checks blobObject against real files in temporary folders: a data file with the record bytes
 * back to back, and beside it a ".blobDir" file with an 8-byte header and 12 bytes per record.
 * Several tests prepare one or both files, work with an object inside an inner block so that its
 * destructor has run, then compare the bytes on disk or reopen the pair. Failures are checked
 * through the return value and often through the message too, so a KexCapture has to exist before
 * the failing call. The tests that change keys redirect the LocalSettings folder, which outlives a
 * test, and reset it at their end.
 */
#include "UtilsLib/BlobObject.h"
#include "UtilsLib/LocalSettings.h"

#include "geometry/core/KexUtils.h"
#include "tests/support/AllocationWatch.h"
#include "tests/support/KexCapture.h"
#include "tests/support/TestData.h"

#include <gtest/gtest.h>

#include <QSettings>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

// Passing no buffer makes blobread allocate one, which is released here after the copy. The length
// also sizes the string, so it must be the real number of bytes wanted. A refused read gives
// "<null>", which fails the caller's comparison with readable text instead of dereferencing a null
// pointer.
std::string readRecord(blobObject& b, int index, int offset, int length) {
    void* p = b.blobread(index, nullptr, offset, length, nullptr);
    if (!p) return "<null>";
    std::string s(static_cast<char*>(p), static_cast<size_t>(length));
    std::free(p);
    return s;
}

// Copies the value as it lies in memory: on a little-endian host 2 becomes the bytes 02 00 00 00.
std::string le32(uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }

TEST(BlobObject, CreateAppendReadAndReopen) {
    test::TempDir dir;
    std::string path = dir.file("data.blob");
    {
        blobObject b(path.c_str(), true);
        ASSERT_TRUE(b.isOpen());
        // A new directory is written at once: four bytes of magic number and four of record count,
        // no records yet.
        EXPECT_EQ(fs::file_size(path + ".blobDir"), 8u);
        EXPECT_EQ(b.appendRecord("hello", 5, false), 0);
        EXPECT_EQ(b.appendRecord("secret!", 7, true), 1);
        BlobLocation loc;
        char buf[8];
        ASSERT_NE(b.blobread(1, &loc, 0, 7, buf), nullptr);
        // "hello" fills bytes 0 to 4, so the second record starts at 5. The transform keeps the
        // length at 7.
        EXPECT_EQ(loc.offset, 5);
        EXPECT_EQ(loc.length, 7);
        EXPECT_EQ(std::string(buf, 7), "secret!");
        EXPECT_EQ(test::readFile(path).find("secret"), std::string::npos);  // transformed on disk

        test::KexCapture cap;
        EXPECT_EQ(b.blobread(2, nullptr, 0, 0, nullptr), nullptr);
        EXPECT_TRUE(cap.has(4, "Read index out of range"));
        // Offset 4 plus length 3 ends at 7, past the 5 bytes of "hello". The request is refused,
        // not shortened to the one byte left.
        EXPECT_EQ(b.blobread(0, nullptr, 4, 3, nullptr), nullptr);
        EXPECT_TRUE(cap.has(4, "offset read out of range"));
        EXPECT_TRUE(b.isOpen());  // range errors leave it usable
    }
    // Read only after the block has ended, so anything the destructor writes is included. Two
    // records give 8 + 2 * 12 = 32 bytes, and the count sits at bytes 4 to 7.
    std::string d = test::readFile(path + ".blobDir");
    ASSERT_EQ(d.size(), 8u + 24u);
    EXPECT_EQ(d.substr(4, 4), le32(2));
    blobObject b(path.c_str(), true);
    ASSERT_EQ(b.recordCount(), 2);
    EXPECT_EQ(readRecord(b, 0, 0, 5), "hello");
    EXPECT_EQ(readRecord(b, 1, 3, 3), "ret");  // a piece of a transformed record
}

TEST(BlobObject, BlobwriteFailuresAndMissingPath) {
    test::TempDir dir;
    test::KexCapture cap;
    // A null path still constructs an object; the failure shows only in isOpen and the message.
    blobObject none(nullptr, true);
    EXPECT_FALSE(none.isOpen());
    EXPECT_TRUE(cap.has(4, "no file set"));

    blobObject b(dir.file("d.blob").c_str(), true);
    std::string empty = dir.file("empty.txt");
    test::writeFile(empty, "");
    EXPECT_EQ(b.blobwrite(empty.c_str(), false), -1);
    EXPECT_TRUE(cap.has(4, "Read error with file"));
    EXPECT_EQ(b.blobwrite(dir.file("nothing").c_str(), false), -1);
    EXPECT_TRUE(cap.has(4, "not written in blob."));
    std::string some = dir.file("some.txt");
    test::writeFile(some, "contents");
    // Index 0 proves that the two failed writes above left no record behind.
    EXPECT_EQ(b.blobwrite(some.c_str(), false), 0);
    EXPECT_EQ(readRecord(b, 0, 0, 8), "contents");
}

// Opening never cuts the data file: a directory that was lost or is stale
// (data appended without a flush) must not cost the data behind it. New
// records are written where the directory says the data ends.
TEST(BlobObject, OpeningKeepsDataTheDirectoryDoesNotKnow) {
    const std::string fixture = test::dataPath("UtilsLib/stale-directory.blob");
    const std::string data = test::readFile(fixture);
    ASSERT_EQ(data.size(), 16u);
    for (bool lostDirectory : {false, true}) {
        SCOPED_TRACE(lostDirectory ? "directory lost" : "directory stale");
        test::TempDir dir;
        const std::string path = dir.file("t.blob");
        test::writeFile(path, data);
        if (!lostDirectory) test::writeFile(path + ".blobDir", test::readFile(fixture + ".blobDir"));
        // Serves as the expected record count and also as the index the next append must return,
        // since indexes start at 0.
        const int known = lostDirectory ? 0 : 1;
        {
            // Opens and closes without appending; the comparison after this block shows that this
            // alone leaves all 16 data bytes as they were.
            blobObject b(path.c_str(), true);
            ASSERT_TRUE(b.isOpen());
            EXPECT_FALSE(b.isReadOnly());
            EXPECT_EQ(b.recordCount(), known);
        }
        EXPECT_EQ(test::readFile(path), data);

        blobObject b(path.c_str(), true);
        EXPECT_EQ(b.appendRecord("xyz", 3, false), known);
        BlobLocation loc;
        char buf[3];
        ASSERT_NE(b.blobread(known, &loc, 0, 3, buf), nullptr);
        EXPECT_EQ(loc.offset, lostDirectory ? 0 : 5);
        EXPECT_EQ(std::string(buf, 3), "xyz");
        // The new record overwrites bytes in place and the file keeps its size. With the stale
        // directory the one known record ends at 5, so bytes 5 to 7 become "xyz"; with the lost
        // one it is bytes 0 to 2.
        std::string expected = data;
        expected.replace(size_t(loc.offset), 3, "xyz");
        EXPECT_EQ(test::readFile(path), expected);
    }

    // Opened read-only without its directory: reported, nothing written.
    test::TempDir dir;
    const std::string path = dir.file("r.blob");
    test::writeFile(path, data);
    test::KexCapture cap;
    blobObject b(path.c_str(), true, true);
    EXPECT_FALSE(b.isOpen());
    EXPECT_TRUE(cap.has(4, "not found"));
    EXPECT_EQ(test::readFile(path), data);
    EXPECT_FALSE(fs::exists(path + ".blobDir"));
}

TEST(BlobObject, OtherByteOrderIsReadAndLeftAlone) {
    test::TempDir dir;
    std::string path = dir.file("be.blob");
    // The parameter is a copy, so it can be swapped in place. On a little-endian host 2 comes out
    // as 00 00 00 02.
    auto be = [](uint32_t v) {
        swapBytes(&v, 4);
        return le32(v);
    };
    // Magic number and count, then two records of offset, length and a zero field: 3 bytes at 0
    // and 4 bytes at 3.
    std::string directory = be(211969) + be(2) + be(0) + be(3) + std::string(4, '\0') + be(3) + be(4) +
                            std::string(4, '\0');
    test::writeFile(path + ".blobDir", directory);
    // Each record's bytes are stored back to front as a whole: "cba" must read as "abc" and "DCBA"
    // as "ABCD".
    test::writeFile(path, "cbaDCBA");
    {
        blobObject b(path.c_str(), true);
        ASSERT_TRUE(b.isOpen());
        EXPECT_TRUE(b.isOtherByteOrder());
        EXPECT_EQ(readRecord(b, 0, 0, 3), "abc");
        EXPECT_EQ(readRecord(b, 1, 0, 4), "ABCD");
        // Appending would mix two byte orders in one pair of files, so it is refused with -1 and
        // both files stay byte for byte the same.
        EXPECT_EQ(b.appendRecord("x", 1, false), -1);
    }
    EXPECT_EQ(test::readFile(path + ".blobDir"), directory);
    EXPECT_EQ(test::readFile(path), "cbaDCBA");
}

TEST(BlobObject, BadDirectoriesAreRefused) {
    test::TempDir dir;
    // Each case breaks the directory one step later: nothing at all, a wrong magic number, no
    // count after a good one, and a count of 1000000 followed by the bytes of a single record.
    struct Case {
        const char* what;
        std::string bytes;
        const char* message;
    } cases[] = {
        {"empty", "", "Read error: end of file"},
        {"bad magic", le32(12345) + le32(0), "bad magic number"},
        {"no count", le32(211969), "Read error: end of file"},
        {"short records", le32(211969) + le32(1000000) + std::string(12, '\0'), "Read error: end of file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one folder, so each gets its own file name and never meets the directory
        // of the case before.
        std::string path = dir.file(std::string(c.what) + ".blob");
        test::writeFile(path + ".blobDir", c.bytes);
        test::KexCapture cap;
        blobObject b(path.c_str(), true);
        EXPECT_FALSE(b.isOpen());
        EXPECT_TRUE(cap.has(4, c.message));
        EXPECT_EQ(b.blobread(0, nullptr, 0, 0, nullptr), nullptr);
    }
}

// A directory from elsewhere may name more bytes than the data file holds
// (the fixture: 5 bytes of data, a second record of 2 GiB). Such a record is
// refused before a buffer is sized by it.
TEST(BlobObject, RecordBeyondTheDataIsRefusedBeforeAnythingIsAllocated) {
    const std::string path = test::dataPath("UtilsLib/record_past_end.blob");
    // Opened read-only, because this is the fixture itself and not a copy.
    blobObject b(path.c_str(), true, true);
    ASSERT_TRUE(b.isOpen());
    ASSERT_EQ(b.recordCount(), 2);
    EXPECT_EQ(readRecord(b, 0, 0, 5), "hello");

    test::KexCapture cap;
    test::AllocationWatch watch;
    BlobLocation where;
    EXPECT_EQ(b.blobread(1, &where, 0, 0, nullptr), nullptr);
    EXPECT_TRUE(cap.has(4, "Read error at index 1 of 2 elements"));
    // Without a working watch the size check below would prove nothing, so the test stops here
    // instead of passing unmeasured.
    ASSERT_TRUE(test::AllocationWatch::available()) << "needs the sanitizer build (make test)";
    // The limit is 1 MiB: room for small allocations such as the message text, yet far below the 2
    // GiB the directory claims.
    EXPECT_LT(watch.largest(), size_t(1) << 20);
}

TEST(BlobObject, HexConversions) {
    test::TempDir dir;
    std::string path = dir.file("h.blob");
    blobObject b(path.c_str(), true);
    b.appendRecord("\x01\xAB", 2, false);
    b.appendRecord("z", 1, false);
    int n = 0;
    // Three bytes give six upper-case digits. The count returned in n is used to build the string,
    // and the caller frees the buffer.
    char* hex = b.convertInHex("\x01\xAB\xff", 3, &n);
    ASSERT_NE(hex, nullptr);
    EXPECT_EQ(std::string(hex, n), "01ABFF");
    std::free(hex);
    // Decoding takes digits in either case, although encoding writes upper case only.
    unsigned char* raw = b.convertFromHex("01abFF", 6, &n);
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(raw), n), "\x01\xAB\xff");
    std::free(raw);
    {
        test::KexCapture cap;
        EXPECT_EQ(b.convertFromHex("0g", 2, &n), nullptr);
        EXPECT_EQ(n, -1);
        EXPECT_TRUE(cap.has(4, "Conversion error in hexDecode"));
    }

    char* dirHex = b.getHexDir(&n);
    ASSERT_NE(dirHex, nullptr);
    // Only the records are exported, not the 8-byte header: 2 records * 12 bytes * 2 digits = 48.
    EXPECT_EQ(n, 48);
    std::string savedDir(dirHex, n);
    std::free(dirHex);
    char* blobHex = b.getHexBlob(&n);
    ASSERT_NE(blobHex, nullptr);
    // The data of both records runs together without a separator: 01 AB from the first, 7A for
    // "z".
    EXPECT_EQ(std::string(blobHex, n), "01AB7A");
    std::free(blobHex);

    // Replace data and directory: one record "hi!" then back to the saved form.
    ASSERT_TRUE(b.setHexBlob("686921", 6));
    std::string oneRecord = le32(0) + le32(3) + le32(0) + "abc";  // a partial group is ignored
    // Encodes all 15 bytes, so setHexDir receives one full group of 12 and 3 bytes left over.
    char* oneHex = b.convertInHex(oneRecord.data(), 15, &n);
    ASSERT_NE(oneHex, nullptr);
    // The result is kept in a variable so that the buffer is freed before the ASSERT, which would
    // leave the function on failure.
    bool set = b.setHexDir(oneHex, n);
    std::free(oneHex);
    ASSERT_TRUE(set);
    EXPECT_EQ(b.recordCount(), 1);
    EXPECT_EQ(readRecord(b, 0, 0, 3), "hi!");
    EXPECT_EQ(test::readFile(path), "hi!");
    // One record after the header: 8 + 12 = 20 bytes.
    EXPECT_EQ(fs::file_size(path + ".blobDir"), 20u);
    ASSERT_TRUE(b.setHexBlob("01AB7A", 6));
    ASSERT_TRUE(b.setHexDir(savedDir.c_str(), static_cast<int>(savedDir.size())));
    EXPECT_EQ(readRecord(b, 1, 0, 1), "z");
}

// The record key is a setting whose default is built into the program.
TEST(BlobObject, RecordKeyComesFromTheSettings) {
    test::TempDir dir;
    LocalSettings::setFolder(QString::fromStdString(dir.path()));
    std::string path = dir.file("k.blob");
    {
        // No key is stored yet, so this record is written with the built-in default.
        blobObject b(path.c_str(), true);
        ASSERT_EQ(b.appendRecord("login:secret", 12, true), 0);
    }
    {
        // The block matters: QSettings writes pending changes in its destructor, so the file is up
        // to date before the next object is opened.
        QSettings settings(LocalSettings::filePath(), QSettings::IniFormat);
        settings.setValue("Keys/BlobRecord", "00112233445566778899aabbccddeeff");
    }
    {
        blobObject b(path.c_str(), true);
        EXPECT_NE(readRecord(b, 0, 0, 12), "login:secret");  // another key
        ASSERT_EQ(b.appendRecord("other key", 9, true), 1);
        EXPECT_EQ(readRecord(b, 1, 0, 9), "other key");
    }
    {
        QSettings settings(LocalSettings::filePath(), QSettings::IniFormat);
        settings.setValue("Keys/BlobRecord", "not hex of 16 bytes");  // unusable: the default
    }
    // With the default key in force again, the first record is readable once more.
    blobObject b(path.c_str(), true);
    EXPECT_EQ(readRecord(b, 0, 0, 12), "login:secret");
    LocalSettings::setFolder(QString());
}

}  // namespace

namespace {

// The data cipher for stored logins: same length, reversible, keyed by its
// own setting.
TEST(BlobObject, DataCipher) {
    test::TempDir dir;
    LocalSettings::setFolder(QString::fromStdString(dir.path()));
    const std::string plain = "Geheim-\xc3\xa4 und mehr";
    // No file is opened; the data cipher works on a default-constructed object.
    blobObject b;
    char* stored = b.encryptData(plain.data(), int(plain.size()));
    ASSERT_NE(stored, nullptr);
    const std::string once(stored, plain.size());
    EXPECT_NE(once, plain);
    // A different object decrypts, so the result depends on the key and not on the object. The
    // buffer carries a length and is not relied on to be terminated.
    char* back = blobObject().decryptData(stored, int(plain.size()));
    EXPECT_EQ(std::string(back, plain.size()), plain);
    std::free(back);
    std::free(stored);

    // Another key in the setting, another stored form; the record key is
    // not the data key.
    {
        QSettings settings(LocalSettings::filePath(), QSettings::IniFormat);
        settings.setValue("Keys/BlobRecord", "00112233445566778899aabbccddeeff");
    }
    stored = blobObject().encryptData(plain.data(), int(plain.size()));
    // Equality also shows that the same text and key give the same bytes each time.
    EXPECT_EQ(std::string(stored, plain.size()), once);
    std::free(stored);
    {
        QSettings settings(LocalSettings::filePath(), QSettings::IniFormat);
        settings.setValue("Keys/BlobData", "00112233445566778899aabbccddeeff");
    }
    stored = blobObject().encryptData(plain.data(), int(plain.size()));
    EXPECT_NE(std::string(stored, plain.size()), once);
    std::free(stored);

    EXPECT_EQ(b.encryptData(nullptr, 3), nullptr);
    EXPECT_EQ(b.decryptData("x", -1), nullptr);
    // Empty input is valid, unlike a null pointer or a negative length: it yields a buffer that
    // must be freed.
    char* empty = b.encryptData("", 0);
    EXPECT_NE(empty, nullptr);
    std::free(empty);
    LocalSettings::setFolder(QString());
}

}  // namespace
