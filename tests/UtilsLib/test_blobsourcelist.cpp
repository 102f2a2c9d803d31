/*
 * Builds small archives in temporary folders and checks how BlobSourceList finds entries across
 * them. A list is filled from a list file, single paths, a registered key or a source spec; lookup
 * by name walks the archives from the head and moves the one that hit to the front, while lookup
 * by number stays tied to the order of adding. A successful lookup selects an entry, and reading,
 * seeking and closing work on that selection, so the lookup has to come first.
 */
#include "UtilsLib/BlobSourceList.h"
#include "UtilsLib/LocalSettings.h"

#include "tests/support/TestData.h"

#include <gtest/gtest.h>

#include <QString>

#include <string>
#include <vector>

namespace {

// Entries are numbered from 1 in the order given here, which the number tests rely on. An ASSERT
// in this helper returns only from the helper; the calling test goes on.
void makeArchive(const std::string& path, const std::vector<std::pair<const char*, std::string>>& entries) {
    BlobFile b(path.c_str(), 1, 0);
    ASSERT_TRUE(b.isOpen());
    for (auto& e : entries) ASSERT_TRUE(b.writeEntry(e.first, e.second.data(), int(e.second.size()), false, false));
    ASSERT_TRUE(b.close());
}

// Needs an entry selected by findEntry or findEntryByNumber beforehand. A short read gives
// "<error>", so the caller's comparison fails.
std::string readSelected(BlobSourceList& list) {
    std::string s(static_cast<size_t>(list.entrySize()), '\0');
    if (list.read(s.data(), int(s.size())) != int(s.size())) return "<error>";
    return s;
}

TEST(BlobSourceList, ListFileOrderAndMoveToFront) {
    test::TempDir dir;
    makeArchive(dir.file("a.blob"), {{"shared", "from a"}, {"onlyA", "A"}});
    makeArchive(dir.file("b.blob"), {{"shared", "from b"}, {"onlyB", "B"}});
    std::string list = dir.file("maps.lst");
    // Covers both line endings as well as relative and absolute names: the relative ones are
    // resolved against the folder of the list file, the absolute one is kept as written.
    test::writeFile(list, "a.blob\nb.blob\r\nC:\\maps\\c.blob\n");

    BlobSourceList sources;
    ASSERT_TRUE(sources.addSources(list.c_str()));
    EXPECT_EQ(sources.sourcePaths(),
              (std::vector<std::string>{"C:\\maps\\c.blob", dir.file("b.blob"), dir.file("a.blob")}));
    EXPECT_FALSE(sources.addSources(list.c_str()));  // only on an empty list
    EXPECT_FALSE(sources.addArchive(nullptr));

    // The last line is searched first; a missing archive is skipped.
    ASSERT_TRUE(sources.findEntry("shared"));
    EXPECT_EQ(readSelected(sources), "from b");
    // A hit moves its archive to the head; the others keep their order.
    EXPECT_EQ(sources.sourcePaths(),
              (std::vector<std::string>{dir.file("b.blob"), "C:\\maps\\c.blob", dir.file("a.blob")}));
    ASSERT_TRUE(sources.findEntry("onlyA"));
    EXPECT_EQ(sources.sourcePaths(),
              (std::vector<std::string>{dir.file("a.blob"), dir.file("b.blob"), "C:\\maps\\c.blob"}));
    // Both archives hold "shared", but the hit on "onlyA" put a.blob in front, so the same name
    // now gives the other content.
    ASSERT_TRUE(sources.findEntry("shared"));
    EXPECT_EQ(readSelected(sources), "from a");
    EXPECT_EQ(sources.findArchive("nowhere"), nullptr);
    EXPECT_EQ(sources.sourcePaths().front(), dir.file("a.blob"));  // unchanged by a miss
    EXPECT_NE(sources.findArchive("onlyB"), nullptr);

    // List-wide numbers: a.blob was added first (base 0), b.blob second.
    EXPECT_EQ(sources.globalEntryNumber("onlyB"), 10000002);
    EXPECT_EQ(sources.globalEntryNumber("onlyA"), 2);
    ASSERT_TRUE(sources.findEntryByNumber(10000001));
    EXPECT_EQ(readSelected(sources), "from b");
    EXPECT_TRUE(sources.seek(5));
    EXPECT_EQ(sources.tell(), 5);
    EXPECT_TRUE(sources.closeEntry());
    // The missing archive still occupies the third base, so the number is well formed but leads to
    // no entry.
    EXPECT_FALSE(sources.findEntryByNumber(20000001));  // c.blob is missing
    // With no buffer passed in, the bytes come back in an allocated one that the caller frees.
    void* bytes = sources.readEntryByNumber(2, 0, 0, nullptr);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(std::string(static_cast<char*>(bytes), 1), "A");
    std::free(bytes);

    sources.clear();
    EXPECT_EQ(sources.count(), 0);
    // With nothing selected, read returns 0 even for a null buffer.
    EXPECT_EQ(sources.read(nullptr, 1), 0);
    EXPECT_FALSE(sources.closeEntry());
}

TEST(BlobSourceList, NumbersAddressTheNthSourceAdded) {
    test::TempDir dir;
    std::vector<std::pair<const char*, std::string>> entries;
    // Name and content are the same, so the text read back tells which entry was selected.
    for (const char* n : {"e1", "e2", "e3", "e4", "e5"}) entries.push_back({n, n});
    makeArchive(dir.file("0.blob"), {{"x", "x"}});
    makeArchive(dir.file("1.blob"), {{"y", "y"}});
    makeArchive(dir.file("2.blob"), entries);
    BlobSourceList sources;
    for (const char* n : {"0.blob", "1.blob", "2.blob"}) ASSERT_TRUE(sources.addArchive(dir.file(n).c_str()));
    // 20000005 is 2 * 10000000 + 5: the third archive added, entry 5. The next number fails, since
    // that archive holds only five entries.
    EXPECT_EQ(BlobSourceList::localEntryNumber(20000005), 5);
    ASSERT_TRUE(sources.findEntryByNumber(20000005));
    EXPECT_EQ(readSelected(sources), "e5");
    EXPECT_FALSE(sources.findEntryByNumber(20000006));
}

TEST(BlobSourceList, RegistryKeys) {
    test::TempDir dir;
    makeArchive(dir.file("r.blob"), {{"r", "registered"}});
    // Registrations are shared by the process, so the test starts and ends with an empty cache.
    clearBlobRegistryCache();
    BlobSourceList none;
    EXPECT_FALSE(none.addSources("NOTHING:MAP"));
    EXPECT_EQ(none.count(), 0);

    // With true the key is normalised: upper case, and backslashes turned into slashes. It is
    // therefore found as "SET/ONE:MAP".
    registerSource("set\\one:map", dir.file("r.blob").c_str(), true);
    EXPECT_EQ(BlobSourceList::registeredSources("SET/ONE:MAP"), std::vector<std::string>{dir.file("r.blob")});
    BlobSourceList list("set/one:MAP");  // upper-cased when added
    EXPECT_EQ(list.count(), 1);
    ASSERT_TRUE(list.findEntry("r"));
    EXPECT_EQ(readSelected(list), "registered");

    // With false the key is stored as given, so lookup and removal need the backslash.
    registerSource("raw\\key:MAP", "p", false);
    EXPECT_EQ(BlobSourceList::registeredSources("RAW\\KEY:MAP").size(), 1u);
    BlobSourceList::unregisterSource("RAW\\KEY:MAP");
    EXPECT_TRUE(BlobSourceList::registeredSources("RAW\\KEY:MAP").empty());
    clearBlobRegistryCache();
    EXPECT_TRUE(BlobSourceList::registeredSources("SET/ONE:MAP").empty());
}

TEST(BlobSourceList, SourceSpecs) {
    test::TempDir dir;
    LocalSettings::setFolder(QString::fromStdString(dir.path()));
    makeArchive(dir.file("m.blob"), {{"m", "machine"}});
    LocalSettings::setMachineString("SOFTWARE\\Glidora\\Maps", "Europe", QString::fromStdString(dir.file("m.blob")));
    // This file is never created. It still counts as a source below, and the search for "m"
    // succeeds regardless.
    LocalSettings::setMachineString("SOFTWARE\\Glidora\\Maps", "Alps", QString::fromStdString(dir.file("none.blob")));

    BlobSourceList reg;
    ASSERT_TRUE(reg.addSourceSpec("*registry*SOFTWARE\\Glidora\\Maps", nullptr));
    EXPECT_EQ(reg.count(), 2);
    ASSERT_TRUE(reg.findEntry("m"));
    EXPECT_EQ(readSelected(reg), "machine");
    EXPECT_FALSE(reg.addSourceSpec("x.blob", nullptr));  // not empty any more

    BlobSourceList emptyKey;
    // A key without values adds nothing, which is reported as failure.
    EXPECT_FALSE(emptyKey.addSourceSpec("*REGISTRY*SOFTWARE\\Nothing", nullptr));

    test::writeFile(dir.file("list.txt"), "m.blob\n");
    BlobSourceList config;
    // The second argument is put directly before the name, hence the trailing slash. The file is
    // then read as a list of archives.
    ASSERT_TRUE(config.addSourceSpec("*CONFIG*list.txt", (dir.path() + "/").c_str()));
    EXPECT_EQ(config.sourcePaths(), std::vector<std::string>{dir.file("m.blob")});

    BlobSourceList plain;
    // Without a starred prefix the spec names one archive.
    ASSERT_TRUE(plain.addSourceSpec("m.blob", (dir.path() + "/").c_str()));
    ASSERT_TRUE(plain.findEntry("m"));

    BlobSourceList bad;
    EXPECT_FALSE(bad.addSourceSpec("*OTHER*x", nullptr));
    EXPECT_FALSE(bad.addSourceSpec(("*CONFIG*" + std::string(200, 'x')).c_str(), nullptr));
    // Here the name is short, but folder and name together make 195 + 1 + 8 = 204 characters, so
    // the joined path is refused too.
    EXPECT_FALSE(bad.addSourceSpec("*CONFIG*list.txt", (std::string(195, 'p') + "/").c_str()));
    LocalSettings::setFolder(QString());
}

}  // namespace
