// The path helper and the prompt interface.

#include "app/Paths.h"
#include "app/Prompt.h"
#include "tests/app/AppTestSupport.h"

#include <gtest/gtest.h>

#include <QDir>

namespace {

// Maps and maps lie side by side, so the test needs a file system that tells upper from lower
// case. The row with an empty base expects the workspace folder, which therefore has to be the
// working folder here.
TEST(Paths, ResolvePath) {
    apptest::Workspace ws;
    const QString base = ws.path();
    ws.mkdir("features/sub");
    ws.mkdir("Data/Maps");
    ws.mkdir("Data/maps");
    test::writeFile(ws.file("features/Features.CFG"), "");
    test::writeFile(ws.file("Data/maps/only.png"), "");
    test::writeFile(ws.file("Data/Maps/both.png"), "");
    test::writeFile(ws.file("Data/maps/both.png"), "");
    struct Case {
        const char* path;
        QString base;
        QString expected;
    };
    // DATA/MAPS/ONLY.PNG shows the whole search: no folder has that exact spelling, and Maps comes
    // before maps in name order, but only maps holds the file, so the search has to go on to the
    // twin. both.png lies in both folders, and there the first one, Maps, wins.
    const Case cases[] = {
        {"Features\\features.cfg", base, base + "/features/Features.CFG"},
        {"FEATURES/SUB/new.txt", base, base + "/features/sub/new.txt"},  // missing tail kept as given
        {"Data\\Maps", base, base + "/Data/Maps"},                       // the exact spelling wins
        {"data/MAPS", base, base + "/Data/Maps"},                        // else the first in name order
        // A file found in the case twin of an exactly spelled folder.
        {"Data/Maps/only.png", base, base + "/Data/maps/only.png"},
        {"DATA/MAPS/ONLY.PNG", base, base + "/Data/maps/only.png"},
        {"Data/maps/both.png", base, base + "/Data/maps/both.png"},
        {"DATA/MAPS/both.png", base, base + "/Data/Maps/both.png"},
        {"Data/Maps/new.png", base, base + "/Data/Maps/new.png"},  // to be made: the exact folder
        {"Features\\..\\Data\\.\\maps\\", base, base + "/Data/maps"},
        {"nowhere\\x", base, base + "/nowhere/x"},
        {"features", QString(), base + "/features"},  // the working folder
        {"/", base, "/"},
    };
    for (const Case& c : cases) EXPECT_EQ(resolvePath(c.path, c.base), c.expected) << c.path;
    EXPECT_EQ(resolvePath(base + "\\FEATURES\\features.cfg"), base + "/features/Features.CFG");
    // Only the separators change here: the trailing slash stays, while resolvePath drops it in the
    // maps row above.
    EXPECT_EQ(toSlashes("a\\b/c\\"), "a/b/c/");
}

// Whole folder names are compared, not leading characters: /media/cdrom starts with /media/cd and
// still lies outside it. A folder counts as below itself, and an empty folder name contains
// nothing.
TEST(Paths, IsPathBelow) {
    EXPECT_TRUE(isPathBelow("/media/cd/data", "/media/cd"));
    EXPECT_TRUE(isPathBelow("/media/cd", "/media/cd/"));
    EXPECT_FALSE(isPathBelow("/media/cdrom/data", "/media/cd"));
    EXPECT_TRUE(isPathBelow("/x", "/"));
    EXPECT_FALSE(isPathBelow("/x", ""));
}

TEST(Prompt, RecordedBoxesAndAnswers) {
    RecordingPrompt outer;
    {
        RecordingPrompt inner;
        // One answer serves one box, so the second question below gets the default again.
        inner.answer(QMessageBox::No);
        EXPECT_EQ(Prompt::question(nullptr, "Rückfrage", "Weiter?"), QMessageBox::No);
        EXPECT_EQ(Prompt::question(nullptr, "Rückfrage", "Weiter?"), QMessageBox::Yes);  // the first offered
        EXPECT_EQ(Prompt::information(nullptr, "Information", "Text", QMessageBox::Ok | QMessageBox::Cancel,
                                      QMessageBox::Cancel),
                  QMessageBox::Cancel);
        EXPECT_EQ(Prompt::critical(nullptr, "Fehler", "Kaputt"), QMessageBox::Ok);
        // Stops the test when the count is wrong, since the index 3 below would run past the end.
        ASSERT_EQ(inner.boxes().size(), 4);
        EXPECT_EQ(inner.boxes()[3].kind, Prompt::Critical);
        EXPECT_EQ(inner.boxes()[0].text, "Weiter?");
    }
    Prompt::warning(nullptr, "Achtung", "danach");
    ASSERT_EQ(outer.boxes().size(), 1);  // the outer one is back
    EXPECT_EQ(outer.boxes()[0].title, "Achtung");
}

}  // namespace
