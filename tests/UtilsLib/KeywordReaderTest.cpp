/*
 * Checks the reader of line-based keyword files: splitting lines, converting parameters, the fatal
 * error texts, and keywords bound to variables. The first nextLine() opens the file, and further
 * calls move to the next line that is not bound; the getters then work on that line. Bound
 * keywords are handled inside nextLine() and written back by save(), which needs the file read to
 * its end. The fixture turns fatal errors into exceptions, so a test can compare their text and go
 * on with the same reader.
 */
#include <gtest/gtest.h>

#include <functional>

#include "UtilsLib/KeywordReader.h"
#include "tests/support/TestData.h"

namespace {

// Fatal errors become exceptions and warnings are collected, as an
// application does for the file it loads.
class KeywordReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The handlers belong to the class, not to one reader, so they apply to each reader a test
        // creates.
        KeywordReader::setFatalErrorHandler([](const QString& text) { throw KeywordReaderError(text); });
        KeywordReader::setWarningHandler([this](const QString& text) { warnings.append(text); });
    }
    void TearDown() override {
        // Both handlers must go after each test: the warning handler holds a pointer to this
        // fixture, which is destroyed next.
        KeywordReader::setFatalErrorHandler(nullptr);
        KeywordReader::setWarningHandler(nullptr);
    }

    // A second call with the same name replaces the file, which the table-driven test uses to
    // write one scene after another.
    std::string file(const std::string& content, const std::string& name = "scene.txt") {
        std::string path = dir.file(name);
        test::writeFile(path, content);
        return path;
    }

    // The message of the fatal error that `action` raises, or "" without one.
    static QString fatal(const std::function<void()>& action) {
        try {
            action();
        } catch (const KeywordReaderError& e) {
            return e.text();
        }
        // An empty result stands for "no fatal error"; the tests compare with "" to show that a
        // call is allowed.
        return QString();
    }

    test::TempDir dir;
    QStringList warnings;
};

}  // namespace

TEST_F(KeywordReaderTest, SplitsLinesIntoKeywordsAndParameters) {
    // These are 195 + 1 + 9 = 205 characters. The reader keeps 200 of them, so the parameters end
    // with "bcde".
    const std::string longParams = std::string(195, 'a') + " bcdefghij";
    const std::string path = file("light   omni   1\n   # note\n  \t \nFOG\t1\nfog on\n\nLONG " + longParams +
                                  "\r\nlast 1.5 2.5");
    KeywordReader r(path.c_str());
    ASSERT_TRUE(r.nextLine());
    EXPECT_TRUE(r.isKeyword("LIGHT"));
    // The word from the file is turned into upper case but the argument is not, so callers must
    // ask in upper case.
    EXPECT_FALSE(r.isKeyword("light"));
    // The blanks between keyword and parameters are dropped, those inside the parameters stay.
    EXPECT_EQ(r.getString(), "omni   1");
    EXPECT_EQ(r.getLineNr(), 1);
    ASSERT_TRUE(r.nextLine());
    // The remark and the blank line are skipped but counted, so the numbers match those of an
    // editor.
    EXPECT_EQ(r.getLineNr(), 4);
    EXPECT_TRUE(r.isKeyword("FOG\t1"));  // a tab does not end the keyword
    EXPECT_EQ(r.getString(), "");
    ASSERT_TRUE(r.nextLine());
    EXPECT_TRUE(r.isKeyword("FOG"));
    EXPECT_EQ(r.getLine(), "fog on");
    ASSERT_TRUE(r.nextLine());
    EXPECT_EQ(r.getString().toStdString(), longParams.substr(0, 200));
    ASSERT_TRUE(r.nextLine());
    // The last line has no line end and is delivered all the same.
    EXPECT_EQ(r.getLineNr(), 8);
    P2D p = r.getP2D();
    EXPECT_EQ(p.x, 1.5);
    EXPECT_EQ(p.y, 2.5);
    EXPECT_FALSE(r.nextLine());
    // Asking again after the end stays false, and the current line is then empty.
    EXPECT_FALSE(r.nextLine());
    EXPECT_EQ(r.getString(), "");
    EXPECT_EQ(r.getLine(), "");

    KeywordReader empty(file("", "empty.txt").c_str());
    EXPECT_FALSE(empty.nextLine());
    EXPECT_FALSE(empty.nextLine());
}

TEST_F(KeywordReaderTest, GettersConvertValues) {
    const std::string path = file(
        "a 2\nb 0\nc 0.1\nd 0.5 0.5 0.5\ne 255 0 0\nf 1 0 0\ng 1 0 0 0.5\nh 32512345.678 5804321.25 812.5\n"
        "i 1\t-2  3\nj 0.1 0.2 0.3 0.4\n");
    KeywordReader r(path.c_str());
    ASSERT_TRUE(r.nextLine());
    // Bools are read as numbers: 2 is true, and the word "true" is a fatal error in the table
    // further down.
    EXPECT_TRUE(r.getBool());
    EXPECT_EQ(r.getInt(), 2);
    ASSERT_TRUE(r.nextLine());
    EXPECT_FALSE(r.getBool());
    ASSERT_TRUE(r.nextLine());
    EXPECT_EQ(r.getDouble(), 0.1);
    EXPECT_EQ(r.getFloat(), 0.1f);
    double d = 0;
    r.getDouble(&d);
    // A value parsed as float and widened would be 0.100000001490116 and fail here.
    EXPECT_EQ(d, 0.1);  // double precision in every double getter
    ASSERT_TRUE(r.nextLine());
    RGBAColor c = r.getColor();
    EXPECT_EQ(c.r, 0.5f);
    EXPECT_EQ(c.a, 1.0f);
    ASSERT_TRUE(r.nextLine());
    // Components are taken as they stand, neither scaled from 255 to 1 nor clamped.
    EXPECT_EQ(r.getColor().r, 255.0f);
    ASSERT_TRUE(r.nextLine());
    // Three values give an alpha of 1; with four, as in the next line of the file, the last one is
    // the alpha.
    EXPECT_EQ(r.getColorVar().a, 1.0f);
    ASSERT_TRUE(r.nextLine());
    EXPECT_EQ(r.getColorVar().a, 0.5f);
    EXPECT_EQ(r.getRGBAColor().a, 0.5f);
    ASSERT_TRUE(r.nextLine());
    P3D p = r.getP3D();
    // A float could not hold this: near 32.5 million its values lie 2 apart, so 32512345.678 would
    // become 32512346.
    EXPECT_EQ(p.x, 32512345.678);
    EXPECT_EQ(p.y, 5804321.25);
    EXPECT_EQ(p.z, 812.5);
    double e = 0, n = 0, z = 0;
    r.getDouble(&e, &n, &z);
    EXPECT_EQ(e, 32512345.678);
    EXPECT_EQ(z, 812.5);
    ASSERT_TRUE(r.nextLine());
    int i1 = 0, i2 = 0, i3 = 0, untouched = 99;
    // Tabs and repeated blanks both separate parameters, though a tab does not end the keyword.
    r.getInt(&i1, &i2, &i3);
    EXPECT_EQ(i1 + i2 + i3, 2);
    EXPECT_EQ(i2, -2);
    EXPECT_EQ(untouched, 99);
    ASSERT_TRUE(r.nextLine());
    float f[4];
    r.getFloat(&f[0], &f[1], &f[2], &f[3]);
    EXPECT_EQ(f[3], 0.4f);
}

TEST_F(KeywordReaderTest, BadValuesAreFatalWithTheLineAndKeyword) {
    using Getter = std::function<void(KeywordReader&)>;
    int a, b;
    const QString head = "In Zeile 2\nzu Keyword 'KEY'\n";
    // An empty message means that the getter must succeed. The found count stops early: six
    // numbers for getInt() are reported as 5, five for getP3D() as 4. Surplus parameters are
    // converted before they are counted, so "1 x" fails at parameter 2 even when one value is
    // wanted. The fifth is only counted: "1 2 3 4 x" gives the count message.
    struct Case {
        const char* params;
        Getter getter;
        QString message;
    } cases[] = {
        {"true", [](KeywordReader& r) { r.getBool(); }, "trat beim Lesen des Bools \nein Fehler auf."},
        {"1.5", [](KeywordReader& r) { r.getInt(); }, "trat beim Lesen des Integers \nein Fehler auf."},
        {"1,5", [](KeywordReader& r) { r.getDouble(); }, "trat beim Lesen des Doubles \nein Fehler auf."},
        {"1 2", [](KeywordReader& r) { r.getInt(); },
         "war 1 Parameter gefordert,\nes wurden jedoch keiner / mehr gefunden."},
        {"", [](KeywordReader& r) { r.getFloat(); },
         "war 1 Parameter gefordert,\nes wurden jedoch keiner / mehr gefunden."},
        {"1 2 3", [&](KeywordReader& r) { r.getInt(&a, &b); },
         "waren 2 Parameter gefordert,\nes wurden jedoch 3 gefunden."},
        {"1 2 3 4 5 6", [&](KeywordReader& r) { r.getInt(&a, &b); },
         "waren 2 Parameter gefordert,\nes wurden jedoch 5 gefunden."},
        {"1 x", [&](KeywordReader& r) { r.getInt(&a); }, "trat bei Parameter Nr.2\nein Fehler auf."},
        {"1 2 3 4 x", [&](KeywordReader& r) { r.getInt(&a); },
         "waren 1 Parameter gefordert,\nes wurden jedoch 5 gefunden."},
        {"1", [](KeywordReader& r) { r.getInt(nullptr, nullptr); }, "fordert GlidoraQT 0 Parameter!?!"},
        {"1 2", [](KeywordReader& r) { r.getP3D(); },
         "waren 3 Parameter (für P3D) gefordert,\nes wurden jedoch 2 gefunden."},
        {"1 2 3 4 5", [](KeywordReader& r) { r.getP3D(); },
         "waren 3 Parameter (für P3D) gefordert,\nes wurden jedoch 4 gefunden."},
        {"1 0", [](KeywordReader& r) { r.getColorVar(); },
         "waren 3 oder 4 Parameter (für Color) gefordert,\nes wurden jedoch 2 gefunden."},
        {"1 0 0 0.5 1", [](KeywordReader& r) { r.getColorVar(); },
         "waren 3 oder 4 Parameter (für Color) gefordert,\nes wurden jedoch 5 gefunden."},
        {"1 2 3", [](KeywordReader& r) { r.getRGBAColor(); },
         "waren 4 Parameter (für RGBAColor) gefordert,\nes wurden jedoch 3 gefunden."},
        {"1 2", [](KeywordReader& r) { r.getP2D(); }, ""},
        {"1 y", [](KeywordReader& r) { r.getColorvec(); }, "trat bei Parameter Nr.2\nein Fehler auf."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.params);
        KeywordReader r(file(std::string("# first\nkey ") + c.params + "\n").c_str());
        ASSERT_TRUE(r.nextLine());
        QString got = fatal([&] { c.getter(r); });
        EXPECT_EQ(got, c.message.isEmpty() ? QString() : head + c.message);
    }
}

TEST_F(KeywordReaderTest, CallingOrderAndFileErrorsAreFatal) {
    const std::string missing = dir.file("missing.txt");
    KeywordReader m(missing.c_str());  // the constructor does not touch the file
    // The missing file shows at the first nextLine(), with the path in the text.
    EXPECT_EQ(fatal([&] { m.nextLine(); }),
              QString::fromStdString("Datei " + missing + " konnte nicht geöffnet werden!"));

    KeywordReader r(file("a 1\n").c_str());
    EXPECT_EQ(fatal([&] { r.getInt(); }),
              "Funktion 'getInt()' aufgerufen, bevor\nDatei mittels 'nextLine()' geöffnet wurde.");
    double d;
    EXPECT_EQ(fatal([&] { r.getDouble(&d); }),
              "Funktion 'getDouble()' aufgerufen, bevor\nDatei mittels 'nextLine()' geöffnet wurde.");
    EXPECT_EQ(fatal([&] { r.getLineNr(); }),
              "Funktion 'getLineNr()' aufgerufen, bevor\nDatei mittels 'nextLine()' geöffnet wurde.");
    // The refused calls leave the reader usable: the file is opened only now.
    ASSERT_TRUE(r.nextLine());
    // Line numbers start at 1 and the file has one line, so 0 and 2 are the nearest values outside
    // the range.
    for (int bad : {0, 2})
        EXPECT_EQ(fatal([&] { r.setLine(bad, "x"); }),
                  QString("Zeilennummer bei 'setLine()'-Aufruf %1 liegt\nnicht im Intervall von 1-1").arg(bad));
    EXPECT_EQ(fatal([&] { r.setLine(1, "b 2"); }), "");
}

TEST_F(KeywordReaderTest, BoundKeywordsAreConsumedAndWrittenBack) {
    // The scene mixes what a rewrite has to cope with: a remark, an unbound line, CR LF line ends,
    // extra blanks and a keyword defined twice.
    const std::string path = file(
        "# scene\r\n  size   10 20\r\nspeed 1\r\nlight 0.5 0.5 0.5\r\nzoom 2\r\norigin 1 2 3\r\n"
        "name  My Scene \r\nspeed 2\r\nfactor 0.3\r\n");
    int w = 0, h = 0, s = 0, c = -5;
    float zoom = 0;
    double factor = 0, unused = 42;
    P3D origin;
    QString name;
    KeywordReader r(path.c_str());
    // Binding must come before the first nextLine(). The variables have to outlive the reading and
    // also save(), which takes their values at that moment.
    r.linkInt("size", &w, &h);
    r.linkInt("SPEED", &s, nullptr, &c);  // binds one value; c is never touched
    r.linkFloat("zoom", &zoom);
    r.linkDouble("factor", &factor);
    r.linkDouble("absent", &unused);
    r.linkP3D("origin", &origin);
    r.linkChar("name", &name);
    // Keywords are compared without regard to case and across types: "size" is already bound as an
    // integer.
    EXPECT_EQ(fatal([&] { r.linkFloat("SIZE", &zoom); }), "Float-Keyword 'SIZE' wird doppelt verlinkt!!");

    ASSERT_TRUE(r.nextLine());
    EXPECT_TRUE(r.isKeyword("LIGHT"));
    EXPECT_EQ(r.getLineNr(), 4);
    EXPECT_EQ(fatal([&] { r.linkInt("late", &w); }),
              "Funktion 'linkInt()' für Keyword 'late' aufgerufen, nachdem\n"
              "Datei mittels 'nextLine()' bereits geöffnet wurde.");
    EXPECT_EQ(fatal([&] { r.save(); }), "'save()' wurde aufgerufen, bevor\nDatei komplett eingelesen wurde.");
    EXPECT_EQ(fatal([&] { r.reload(); }),
              "'reload()' wurde aufgerufen, bevor\nDatei fertig eingelesen/geschlossen wurde.");
    // The rest of the file is bound, so this one call fills the remaining variables and reports
    // the end.
    EXPECT_FALSE(r.nextLine());
    EXPECT_EQ(warnings, QStringList{"Keyword 'SPEED'\nNach Zeile 3 in Zeile 8 erneut definiert!"});
    EXPECT_EQ(w, 10);
    EXPECT_EQ(h, 20);
    EXPECT_EQ(s, 2);
    EXPECT_EQ(c, -5);
    EXPECT_EQ(zoom, 2.0f);
    EXPECT_EQ(factor, 0.3);
    // A bound keyword that the file lacks leaves its variable alone.
    EXPECT_EQ(unused, 42.0);
    EXPECT_EQ(origin, P3D(1, 2, 3));
    EXPECT_EQ(name, "My Scene");

    w = 11;
    zoom = 0.1f;
    // With six significant digits this would be written as 1.23457e+06, and the reading below
    // would not get the same number back.
    factor = 1234567;
    const std::string copy = dir.file("copy.txt");
    const std::string original = test::readFile(path);
    r.save(copy.c_str());
    EXPECT_EQ(test::readFile(path), original);
    // Bound lines are rebuilt from the variables as an upper-case keyword and values separated by
    // single blanks. Of the two speed lines only the last is rebuilt; the first keeps its old
    // text. Unbound lines and the remark keep theirs too, and line ends become plain LF.
    EXPECT_EQ(test::readFile(copy),
              "# scene\n"
              "SIZE 11 20\n"
              "speed 1\n"
              "light 0.5 0.5 0.5\n"
              "ZOOM 0.1\n"
              "ORIGIN 1 2 3\n"
              "NAME My Scene\n"
              "SPEED 2\n"
              "FACTOR 1234567\n");

    // Another reading of the copy: no warnings from the first one, each line
    // rewritten once, and links are allowed again.
    warnings.clear();
    r.reload();
    double late = 0;
    r.linkDouble("late", &late);
    ASSERT_TRUE(r.nextLine());
    EXPECT_FALSE(r.nextLine());
    EXPECT_EQ(w, 11);
    EXPECT_EQ(factor, 1234567.0);  // written back without losing digits
    EXPECT_EQ(warnings.size(), 1);  // the copy still holds SPEED twice
    r.save();
    // The first and the last place of SIZE are the same, so the line is there exactly once.
    EXPECT_EQ(test::readFile(copy).find("SIZE 11 20\n"), test::readFile(copy).rfind("SIZE"));

    // A file whose lines are all bound delivers nothing.
    KeywordReader all(file("a 1\nb 2\n", "all.txt").c_str());
    int va = 0, vb = 0;
    all.linkInt("A", &va);
    all.linkInt("b", &vb);
    // The first call already returns false, yet both variables are filled by then: 1 + 2 = 3.
    EXPECT_FALSE(all.nextLine());
    EXPECT_EQ(va + vb, 3);
}

TEST_F(KeywordReaderTest, BadBoundLineIsAnErrorOfTheFileNotTheProgram) {
    int v = 0;
    KeywordReader r(file("ok 1\nsize x\n").c_str());
    r.linkInt("SIZE", &v);
    // The error comes out of nextLine(), since bound lines are converted there and not in a
    // getter. It carries the same line and keyword as a getter's error.
    EXPECT_EQ(fatal([&] {
                  while (r.nextLine()) {
                  }
              }),
              "In Zeile 2\nzu Keyword 'SIZE'\ntrat bei Parameter Nr.1\nein Fehler auf.");
    // The failed conversion leaves the bound variable at its old value.
    EXPECT_EQ(v, 0);
}

TEST(KeywordReaderDeathTest, WithoutAHandlerAFatalErrorEndsTheProgram) {
    // This style starts the test program anew for the child process instead of only forking it,
    // which stays reliable when threads are running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            KeywordReader r("/nonexistent/scene.txt");
            r.nextLine();
        },
        ::testing::ExitedWithCode(255), "Datei /nonexistent/scene.txt konnte nicht ge");
}
