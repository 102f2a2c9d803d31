#include "geometry/core/AtomicFile.h"

#include "tests/support/TestData.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

int regularFiles(const test::TempDir& dir) {
    int n = 0;
    for (const auto& e : fs::directory_iterator(dir.path())) n += e.is_regular_file();
    return n;
}

mode_t modeOf(const std::string& path) {
    struct stat st {};
    stat(path.c_str(), &st);
    return st.st_mode & 07777;
}

}  // namespace

TEST(AtomicFile, ReplacesOnlyOnCommitAndLeavesNoTemporary) {
    test::TempDir dir;
    const std::string name = dir.file("out.txt");
    test::writeFile(name, "old");
    {
        AtomicFile out(name.c_str());
        ASSERT_NE(out.file(), nullptr);
        std::fputs("abandoned", out.file());
    }
    EXPECT_EQ(test::readFile(name), "old");
    EXPECT_EQ(regularFiles(dir), 1);

    AtomicFile out(name.c_str());
    std::fputs("new", out.file());
    EXPECT_EQ(test::readFile(name), "old");
    EXPECT_TRUE(out.commit());
    EXPECT_EQ(test::readFile(name), "new");
    EXPECT_EQ(regularFiles(dir), 1);
    EXPECT_FALSE(out.commit());
}

TEST(AtomicFile, FailuresKeepTheTarget) {
    test::TempDir dir;
    EXPECT_EQ(AtomicFile(nullptr).file(), nullptr);
    EXPECT_EQ(AtomicFile(dir.file("missing/out.txt").c_str()).file(), nullptr);

    // The rename fails when the target is a folder: the temporary goes away.
    fs::create_directory(dir.file("folder"));
    AtomicFile out(dir.file("folder").c_str());
    ASSERT_NE(out.file(), nullptr);
    EXPECT_FALSE(out.commit());
    EXPECT_TRUE(fs::is_directory(dir.file("folder")));
    EXPECT_EQ(regularFiles(dir), 0);
}

TEST(AtomicFile, Permissions) {
    test::TempDir dir;
    const std::string name = dir.file("p.bin");
    test::writeFile(name, "x");
    chmod(name.c_str(), 0600);
    const mode_t mask = umask(0022);
    struct Case {
        AtomicFile::Perms perms;
        mode_t expected;
    };
    for (const Case& c : {Case{AtomicFile::Perms::KeepExisting, 0600}, Case{AtomicFile::Perms::Umask, 0644},
                          Case{AtomicFile::Perms::Fixed0644, 0644}}) {
        chmod(name.c_str(), 0600);
        AtomicFile out(name.c_str(), c.perms);
        ASSERT_TRUE(out.commit());
        EXPECT_EQ(modeOf(name), c.expected);
    }
    umask(0077);
    AtomicFile fixed(name.c_str(), AtomicFile::Perms::Fixed0644);
    ASSERT_TRUE(fixed.commit());
    EXPECT_EQ(modeOf(name), mode_t(0644));
    umask(mask);
}

TEST(AtomicFile, CommitKeepOpenHandsOverTheStream) {
    test::TempDir dir;
    const std::string name = dir.file("data.bin");
    AtomicFile out(name.c_str());
    std::fputs("abc", out.file());
    FILE* f = out.commitKeepOpen();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(test::readFile(name), "abc");
    std::rewind(f);
    char buf[4] = {};
    EXPECT_EQ(std::fread(buf, 1, 3, f), 3u);
    EXPECT_STREQ(buf, "abc");
    std::fclose(f);
    EXPECT_EQ(regularFiles(dir), 1);
}
