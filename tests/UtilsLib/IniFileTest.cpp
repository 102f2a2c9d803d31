/*
 * Checks how ini text becomes sections and keys, how typed values convert, and when and in what
 * layout changes go back to disk. The tests work on files in a temporary directory of their own.
 * An IniFile keeps one current section, chosen with setSection, to which its getters and setters
 * apply. Writing happens in the destructor or through save(), so tests that compare the file end
 * the object's scope first.
 */
#include <gtest/gtest.h>

#include "UtilsLib/IniFile.h"
#include "UtilsLib/SharedException.h"
#include "tests/support/TestData.h"

TEST(IniFile, ReadsSectionsKeysAndOddLines) {
    test::TempDir dir;
    const std::string path = dir.file("a.ini");
    test::writeFile(path,
                    "top = 1\r\n"
                    "; comment\n"
                    "\n"
                    "[ Area 1 ]\n"
                    "key=value=more\n"
                    "=x\n"
                    "  ; remark\n"
                    "   \t \n"
                    "[A]\n"
                    "lost = 1\n"
                    "[Area\n"
                    "n = 12abc\n"
                    "[A]\n"
                    "kept = 2\n");
    IniFile ini(path.c_str());
    // The missing bracket of "[Area" costs the name its last character, hence "Are". "[ Area 1 ]"
    // loses the blanks inside its brackets.
    EXPECT_EQ(ini.getSectionNames(), (std::vector<std::string>{"", "A", "Are", "Area 1"}));
    EXPECT_EQ(ini.getSectionName(), "");  // the unnamed section sorts first
    EXPECT_EQ(ini.getString("top", "-"), "1");

    ini.setSection("Area 1");
    // A line is split at its first '=', so "key=value=more" gives the value "value=more". The
    // indented remark is no comment: it becomes a key with an empty value.
    EXPECT_EQ(ini.getSection(),
              (IniFile::Section{{"key", "value=more"}, {"", ""}, {"; remark", ""}}));
    // "=x" and the blank line share the empty key; the later one wins.
    ini.setSection("A");
    // The second [A] replaces the first one instead of adding to it, so "lost" is gone.
    EXPECT_EQ(ini.getSection(), (IniFile::Section{{"kept", "2"}}));
    ini.setSection("Are");
    EXPECT_EQ(ini.getInt("n", 5), 12);
}

TEST(IniFile, TypedGettersAndSetters) {
    test::TempDir dir;
    const std::string path = dir.file("t.ini");
    test::writeFile(path, "i=12abc\nw=abc\nf=false\nz=00\no=0\nd=2.5x\n");
    IniFile ini(path.c_str());
    EXPECT_EQ(ini.getInt("i", 7), 12);
    // Text without leading digits gives 0, not the default 7; the default is for a missing or
    // empty key.
    EXPECT_EQ(ini.getInt("w", 7), 0);
    EXPECT_EQ(ini.getInt("missing", 7), 7);
    EXPECT_EQ(ini.getInt("missing", 8), 8);  // the added key stays empty
    // "false" and "00" both read as true; of these texts only the plain "0" is false.
    EXPECT_TRUE(ini.getBool("f", false));
    EXPECT_TRUE(ini.getBool("z", false));
    EXPECT_FALSE(ini.getBool("o", true));
    EXPECT_DOUBLE_EQ(ini.getDouble("d", 0), 2.5);
    ini.setDouble("sd", 1.5);
    ini.setBool("sb", true);
    ini.setInt("si", -3);
    EXPECT_EQ(ini.getString("sd", ""), "1.500000");
    EXPECT_EQ(ini.getString("sb", ""), "1");
    EXPECT_EQ(ini.getString("si", ""), "-3");
    char small[4];
    // Four bytes hold "1.5" and its terminating zero exactly.
    EXPECT_STREQ(formatDouble(1.5, small, sizeof(small)), "1.5");
}

TEST(IniFile, WritesSortedPaddedSectionsOnlyAfterAChange) {
    test::TempDir dir;
    const std::string path = dir.file("w.ini");
    const std::string original = "z=1\n[B]\nb=2\n[A]\nlongkey=3\n";
    test::writeFile(path, original);
    {
        IniFile ini(path.c_str());
        ini.setSection("A");
        ini.getString("asked", "d");  // read only: nothing is written
    }
    EXPECT_EQ(test::readFile(path), original);
    {
        IniFile ini(path.c_str());
        ini.setSection("A");
        ini.getString("asked", "d");
        // This set marks the object as changed. The write then also carries "asked", which the
        // getter above had added with an empty value.
        ini.setString("a", "x");
    }
    // Keys are padded to the widest one of the whole file, here the 7 characters of "longkey",
    // also in sections that do not hold it. The unnamed section comes first and without a header.
    EXPECT_EQ(test::readFile(path),
              "z       = 1\n"
              "\n"
              "[A]\n"
              "a       = x\n"
              "asked   = \n"
              "longkey = 3\n"
              "\n"
              "[B]\n"
              "b       = 2\n");

    const std::string fresh = dir.file("new.ini");
    {
        IniFile ini(fresh.c_str());
        ini.setString("k", "v");
    }
    EXPECT_EQ(test::readFile(fresh), "k = v\n");
}

// Keys are padded to the widest key of the file only up to a bounded width:
// one very long key must not widen every other line of the file to its length.
TEST(IniFile, LongKeyIsNotPaddingEveryLine) {
    test::TempDir dir;
    const std::string path = dir.file("long.ini");
    const std::string original = test::readFile(test::dataPath("UtilsLib/long-key.ini"));
    ASSERT_FALSE(original.empty());
    test::writeFile(path, original);
    const std::string longKey(6000, 'K');
    {
        IniFile ini(path.c_str());
        ini.setSection("Text");
        ini.setString("line00", "changed");
    }
    const std::string written = test::readFile(path);
    // Padding to the 6000-character key would add nearly that much to each short line, far beyond
    // this margin of 1000.
    EXPECT_LT(written.size(), original.size() + 1000);
    // "key00" gets one blank more than its separator needs, as "line00" in the other section sets
    // the width.
    EXPECT_NE(written.find("[Sign]\n" + longKey + " = long\nkey00  = 0\n"), std::string::npos);
    EXPECT_NE(written.find("[Text]\nline00 = changed\n"), std::string::npos);

    IniFile again(path.c_str());
    again.setSection("Sign");
    EXPECT_EQ(again.getSection().size(), 13u);
    EXPECT_EQ(again.getString(longKey, ""), "long");
    EXPECT_EQ(again.getString("key11", ""), "11");

    // Keys of up to 32 characters still line up.
    const std::string wide = dir.file("wide.ini");
    const std::string key32(32, 'w');
    {
        IniFile ini(wide.c_str());
        ini.setString("a", "1");
        ini.setString(key32, "2");
        ini.setString(key32 + "x", "3");
    }
    // The 33-character key is written unpadded and does not widen the others: "a" gets 31 blanks
    // to reach 32.
    EXPECT_EQ(test::readFile(wide),
              "a" + std::string(31, ' ') + " = 1\n" + key32 + " = 2\n" + key32 + "x = 3\n");
}

TEST(IniFile, UnwritableFileThrowsFromSaveButNotFromTheDestructor) {
    test::TempDir dir;
    const std::string path = dir.file("missing/x.ini");
    testing::internal::CaptureStderr();
    {
        IniFile ini(path.c_str());
        // The change is needed, since an unchanged object would not try to write in its
        // destructor.
        ini.setInt("a", 1);
        try {
            ini.save();
            ADD_FAILURE() << "save did not throw";
        } catch (const SharedException& e) {
            EXPECT_EQ(std::string(e.what()), "Exception: Error opening " + path);
        }
        EXPECT_EQ(SharedException::lastErrorCode(), -1);
    }  // the destructor tries again and swallows the exception
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Exception: Error opening " + path + "\n"), std::string::npos);

    testing::internal::CaptureStderr();
    // Creating the exception is enough to set the last error code; it need not be thrown.
    SharedException other("Out of memory", 3);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(SharedException::lastErrorCode(), 3);
}
