/*
 * Checks the XML document class in both directions: building and saving a document, and loading
 * one and reading typed values from it. One root object opens and closes the document, to a file
 * or to a string, while the handles from addElement, getElement and the list calls work on
 * elements inside it. Failures do not throw: readers return the caller's default, and most other
 * failures leave a text that takeErrorText() returns and clears. Much of what is compared here is
 * exact text, since stored files and messages depend on it.
 */
#include <gtest/gtest.h>

#include <QLocale>

#include "UtilsLib/XML_File.h"
#include "tests/support/TestData.h"

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

// Loads `xml` (the body below the declaration) into `root`.
void loadString(XML_File& root, const QString& xml) {
    // A failed assertion ends only this helper, not the calling test, which then goes on with a
    // root that is not open.
    ASSERT_TRUE(root.openForLoadFromString(xml, QStringLiteral("Test")));
}

// Fills a root that is already open for saving. The handles write into the root's document, so
// nothing has to be handed back, and the same content serves the file and the string form.
void writeWorkedExample(XML_File& root) {
    XML_File objects = root.addElement("LCGeoObjects");
    objects.writeInt("count", 1);
    XML_File obj = objects.addListElement("LCGeoObject", 0);
    obj.writeInt("GeoObjectType", 0);
    obj.writeString("Name", "Object");
    obj.writeP2D("GeoPosition", P2D(7.5, 51.25));
}

}  // namespace

TEST(XML_File, WorkedExampleIsWrittenByteExactInBothListStyles) {
    struct Case {
        bool indexed;
        const char* fixture;
    } cases[] = {{false, "UtilsLib/geoobjects_numbered.xml"}, {true, "UtilsLib/geoobjects_indexed.xml"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        test::TempDir dir;
        const std::string path = dir.file("objects.xml");
        XML_File root;
        root.setIndexedLists(c.indexed);
        ASSERT_TRUE(root.openForSave(q(path), "1.9"));
        writeWorkedExample(root);
        ASSERT_TRUE(root.close());
        // The comparison covers the bytes of the whole file, so indentation, line ends and the
        // number of decimals are fixed too.
        const std::string expected = test::readFile(test::dataPath(c.fixture));
        EXPECT_EQ(test::readFile(path), expected);

        // The string form is the same document without the declaration line.
        XML_File strRoot;
        strRoot.setIndexedLists(c.indexed);
        ASSERT_TRUE(strRoot.openForSaveToString("1.9"));
        writeWorkedExample(strRoot);
        // The expected text starts after the first line end, which cuts off the declaration.
        EXPECT_EQ(strRoot.closeToString().toStdString(), expected.substr(expected.find('\n') + 1));

        // And it reads back in the same style.
        XML_File in;
        // The list style is not recognised from the content here: the reader is told the one the
        // file was written in.
        in.setIndexedLists(c.indexed);
        ASSERT_TRUE(in.openForLoad(q(path), "Project"));
        XML_File objects = in.getElement("LCGeoObjects");
        EXPECT_EQ(objects.readInt("count", -1), 1);
        XML_File obj = objects.getListElement("LCGeoObject", 0);
        ASSERT_TRUE(obj.isValid());
        EXPECT_EQ(obj.readString("Name", ""), "Object");
        P2D p = obj.readP2D("GeoPosition", P2D(0, 0));
        EXPECT_EQ(p.x, 7.5);
        EXPECT_EQ(p.y, 51.25);
        EXPECT_TRUE(in.close());
    }
}

TEST(XML_File, EveryTypedValueSurvivesARoundTripWhateverTheLocale) {
    // German number texts use a decimal comma. The file must not follow the locale, which the
    // search for any comma below confirms.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    test::TempDir dir;
    const std::string path = dir.file("values.xml");
    // The text holds the characters that need escaping and also "]]>", which would end a CDATA
    // section too early if it were written as it stands.
    const QString special = QString::fromUtf8("Grüße <a & \"b\"> 'c' ]]> \u20ac");
    const uint64_t bigId = 0xFFFFFFFFFFFFFFFFull;
    {
        XML_File root;
        ASSERT_TRUE(root.openForSave(q(path), "2.0"));
        XML_File v = root.addElement("Values");
        v.writeString("Str", special);
        v.writeString("Padded", "  x  ");
        v.writeCData("CData", special);
        v.writeInt("Int", -123456);
        v.writeUInt64("Id", bigId);
        v.writeUInt64("Zero", 0);
        v.writeBool("BoolT", true);
        v.writeBool("BoolF", false);
        v.writeDouble("Easting", 32512345.6789);
        v.writeDouble("Version", 1.9);
        v.writeDouble("Exact", 32512345.625);
        v.writeP2D("P2", P2D(-1.25, 32512345.123456789));
        v.writeP3D("P3", P3D(1.5, -2.5, 1000.125));
        v.writeP4D("P4", P4D(1, 2, 3, -4.75));
        v.writeBBox2D("Box", BBox2D(P2D(-1.5, 2), P2D(32512345.625, 4)));
        // The corners are handed over with the larger values first; they come back sorted into min
        // and max for each axis.
        v.writeBBox3D("Box3", BBox3D(P3D(4, 5, 6), P3D(1, -2, 3.5)));
        // The alpha of 0.25 is not stored, so the colour comes back with an alpha of 1.
        v.writeColor("Col", RGBAColor(0.12345f, 0.5f, 1.0f, 0.25f));
        v.writeDate("Date", QDate(2024, 2, 29));
        v.writeTime("Time", QTime(23, 59, 58, 999));
        // The time is given as local time and read back as UTC with the same clock figures: no
        // zone is stored and nothing is converted.
        v.writeDateTime("When", QDateTime(QDate(2001, 9, 9), QTime(1, 46, 40, 5), Qt::LocalTime));
        EXPECT_EQ(v.takeErrorText(), "");
        ASSERT_TRUE(root.close());
    }
    const std::string bytes = test::readFile(path);
    EXPECT_NE(bytes.find("<Exact>32512345.6250000000</Exact>"), std::string::npos);
    EXPECT_NE(bytes.find("<Id>18446744073709551615</Id>"), std::string::npos);
    // Colour parts have four decimals, so 0.12345 becomes 0.1235 and the reading below gets the
    // rounded value.
    EXPECT_NE(bytes.find("Red=\"0.1235\" Green=\"0.5000\" Blue=\"1.0000\""), std::string::npos);
    EXPECT_NE(bytes.find("<Date Year=\"2024\" Month=\"2\" Day=\"29\"/>"), std::string::npos);
    EXPECT_EQ(bytes.find(','), std::string::npos);

    XML_File root;
    ASSERT_TRUE(root.openForLoad(q(path), "Values"));
    XML_File v = root.getElement("Values");
    EXPECT_EQ(v.readString("Str", ""), special);
    // readText keeps the blanks around a text.
    EXPECT_EQ(v.readText("Padded", ""), "  x  ");
    EXPECT_EQ(v.readString("CData", ""), special);
    EXPECT_EQ(v.readInt("Int", 0), -123456);
    // The reader returns a signed number; casting it back to unsigned restores the full 64-bit id.
    EXPECT_EQ(uint64_t(v.readInt64("Id", 0)), bigId);
    EXPECT_EQ(v.readInt64("Zero", 7), 0);
    EXPECT_TRUE(v.readBool("BoolT", false));
    EXPECT_FALSE(v.readBool("BoolF", true));
    // Ten decimals are enough for such a value: doubles near 32.5 million lie about 3.7e-9 apart,
    // so the text leads back to the same one.
    EXPECT_EQ(v.readDouble("Easting", 0), 32512345.6789);
    EXPECT_EQ(v.readDouble("Exact", 0), 32512345.625);
    EXPECT_EQ(v.readDouble("Version", 0), 1.9);
    // 1.9f is slightly less than the double 1.9 (about 1.89999998). The comparison would fail if
    // the version came back as anything lower than that.
    EXPECT_TRUE(v.readDouble("Version", 0) >= 1.9f);  // the project reader's version test still holds
    P2D p2 = v.readP2D("P2", P2D());
    EXPECT_EQ(p2.x, -1.25);
    EXPECT_EQ(p2.y, 32512345.1234567890);
    P3D p3 = v.readP3D("P3", P3D());
    EXPECT_EQ(p3.x, 1.5);
    EXPECT_EQ(p3.y, -2.5);
    EXPECT_EQ(p3.z, 1000.125);
    P4D p4 = v.readP4D("P4", P4D());
    EXPECT_EQ(p4.w, -4.75);
    EXPECT_EQ(p4.z, 3.0);
    BBox2D box = v.readBBox2D("Box", BBox2D());
    EXPECT_EQ(box.min.x, -1.5);
    EXPECT_EQ(box.max.x, 32512345.625);
    EXPECT_EQ(box.max.y, 4.0);
    BBox3D box3 = v.readBBox3D("Box3", BBox3D());
    EXPECT_EQ(box3.min, P3D(1, -2, 3.5));
    EXPECT_EQ(box3.max, P3D(4, 5, 6));
    RGBAColor c = v.readColor("Col", RGBAColor(0, 0, 0, 0));
    EXPECT_FLOAT_EQ(c.r, 0.1235f);
    EXPECT_FLOAT_EQ(c.g, 0.5f);
    EXPECT_FLOAT_EQ(c.b, 1.0f);
    EXPECT_EQ(c.a, 1.0f);
    EXPECT_EQ(v.readDate("Date", QDate()), QDate(2024, 2, 29));
    EXPECT_EQ(v.readTime("Time", QTime()), QTime(23, 59, 58, 999));
    QDateTime when = v.readDateTime("When", QDateTime());
    EXPECT_EQ(when, QDateTime(QDate(2001, 9, 9), QTime(1, 46, 40, 5), Qt::UTC));
    EXPECT_EQ(when.timeSpec(), Qt::UTC);
    EXPECT_EQ(v.takeErrorText(), "");
    EXPECT_TRUE(root.close());
    // The default locale belongs to the process and would otherwise stay German for the tests that
    // follow.
    QLocale::setDefault(QLocale::c());
}

TEST(XML_File, MalformedValuesGiveTheDefault) {
    XML_File root;
    loadString(root,
               "<Root FileFormat='1'>"
               "<IntX>12x</IntX><Neg>-1</Neg><Blank> 1</Blank><Empty></Empty><Spaces>   </Spaces>"
               "<Max>18446744073709551615</Max><Wrap>18446744073709551616</Wrap>"
               "<Lower>true</Lower><Huge>1e999</Huge>"
               "<HalfP X='1'/><BadP X='1' Y='a'/>"
               "<Feb Year='2023' Month='2' Day='30'/><NoDay Year='2023' Month='2'/>"
               "<Swapped><MIN X='5' Y='5'/><MAX X='1' Y='1'/></Swapped><NoMin><MAX X='2' Y='3'/></NoMin>"
               "<DT><Date Year='2020' Month='1' Day='1'/><Time Hour='1' Minute='2' Second='3'/></DT>"
               "</Root>");
    // The whole text has to be a number; the leading digits of "12x" are not used, unlike in the
    // ini reader.
    EXPECT_EQ(root.readInt("IntX", 42), 42);
    EXPECT_EQ(root.readInt64("Neg", 5), 5);
    EXPECT_EQ(root.readInt64("Blank", 5), 5);
    EXPECT_EQ(root.readInt64("Empty", 5), 5);
    // The digits are taken as an unsigned 64-bit number and returned as signed: the largest one
    // becomes -1, and one more wraps around to 0.
    EXPECT_EQ(root.readInt64("Max", 5), -1);
    EXPECT_EQ(root.readInt64("Wrap", 5), 0);
    // An element that exists but is empty gives an empty text; the default is for a missing one.
    // Numbers differ, as readInt64 shows above for the same element.
    EXPECT_EQ(root.readString("Empty", "d"), "");
    EXPECT_EQ(root.readString("Spaces", "d"), "");
    // "true" in lower case is neither of the known words, so each call gets its own default back.
    EXPECT_TRUE(root.readBool("Lower", true));
    EXPECT_FALSE(root.readBool("Lower", false));
    // The value is beyond the range of a double, which counts as malformed and not as infinity.
    EXPECT_EQ(root.readDouble("Huge", 2.5), 2.5);
    EXPECT_EQ(root.readDouble("Missing", 2.5), 2.5);
    EXPECT_EQ(root.takeErrorText(), "");  // missing text values are no error

    P2D def(9, 9);
    // A point is read as a whole or not at all: the valid X of 1 is not mixed with the default's
    // Y.
    EXPECT_EQ(root.readP2D("HalfP", def), def);
    EXPECT_EQ(root.readP2D("BadP", def), def);
    EXPECT_EQ(root.readP3D("HalfP", P3D(1, 2, 3)), P3D(1, 2, 3));

    BBox2D swapped = root.readBBox2D("Swapped", BBox2D());
    // MIN holds 5/5 and MAX 1/1 in the document; the reader sorts them.
    EXPECT_EQ(swapped.min, P2D(1, 1));
    EXPECT_EQ(swapped.max, P2D(5, 5));
    EXPECT_EQ(root.readBBox3D("Swapped", BBox3D()).max, P3D(0, 0, 0));  // 2D corners lack Z
    BBox2D noMin = root.readBBox2D("NoMin", BBox2D());
    EXPECT_EQ(noMin.min, P2D(0, 0));
    // The corners are read one by one, so a missing MIN does not discard the MAX.
    EXPECT_EQ(noMin.max, P2D(2, 3));

    QDate feb = root.readDate("Feb", QDate(2000, 1, 1));
    // All three parts are there, so the date is built from them and comes out invalid: 30 February
    // does not give the default. The next case lacks its Day and does.
    EXPECT_FALSE(feb.isValid());
    EXPECT_EQ(root.readDate("NoDay", QDate(2000, 1, 1)), QDate(2000, 1, 1));
    QDateTime dtDef(QDate(1999, 1, 1), QTime(0, 0), Qt::UTC);
    // The Time lacks its Millisecond, and one missing part is enough to make the whole date and
    // time fall back.
    EXPECT_EQ(root.readDateTime("DT", dtDef), dtDef);
    EXPECT_EQ(root.takeErrorText(), "");

    // Reads through element lookup name the missing element.
    EXPECT_EQ(root.readColor("Nope", RGBAColor(0, 1, 0, 0.5f)).a, 0.5f);
    EXPECT_EQ(root.takeErrorText(), "Das Element /Root/Nope wurde nicht gefunden!");
}

TEST(XML_File, MissedReadsNameTheHandleTheyWereMadeOn) {
    XML_File root;
    loadString(root, "<Root><A><B><C/></B></A></Root>");
    XML_File a = root.getElement("A");
    a.readColor("Gone", RGBAColor());
    // A handle made after the miss carries the text, with the path of the
    // handle the read was made on.
    XML_File b = a.getElement("B");
    EXPECT_EQ(b.takeErrorText(), "Das Element /Root/A/Gone wurde nicht gefunden!");
    // Taking the text from b did not clear it on a; each handle gives up its own text once.
    EXPECT_EQ(a.takeErrorText(), "Das Element /Root/A/Gone wurde nicht gefunden!");
    EXPECT_EQ(a.takeErrorText(), "");
    // Whichever came last stands.
    b.readDate("Gone", QDate());
    b.addElement("x");
    EXPECT_EQ(b.takeErrorText(), "In eine zum Lesen geöffnete Datei kann nicht geschrieben werden!");
    b.addElement("x");
    b.readTime("Gone", QTime());
    EXPECT_EQ(b.takeErrorText(), "Das Element /Root/A/B/Gone wurde nicht gefunden!");
}

TEST(XML_File, FileNamesResolveTheRelativeMarker) {
    test::TempDir dir;
    const std::string path = dir.file("p.xml");
    test::writeFile(path,
                    "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<Root FileFormat=\"1\">"
                    "<Rel>  *relative*maps/a.tif </Rel><Abs> /x/b.tif</Abs></Root>\n");
    XML_File root;
    ASSERT_TRUE(root.openForLoad(q(path), "P"));
    XML_File handle = root.getElement("Rel");
    // A handle to an element knows the file of its root.
    EXPECT_EQ(handle.fileName(), q(path));
    // The marker is found in any case and after leading blanks, and stands for the folder of the
    // loaded file.
    EXPECT_EQ(root.readFileName("Rel", ""), q(dir.path() + "/maps/a.tif"));
    EXPECT_EQ(root.readFileName("Abs", ""), "/x/b.tif");
    // The default is returned as it is, with its marker unresolved.
    EXPECT_EQ(root.readFileName("Missing", "*RELATIVE*keep"), "*RELATIVE*keep");
    root.close();

    XML_File fromString;
    loadString(fromString, "<Root><Rel>*RELATIVE*maps/a.tif</Rel></Root>");
    // A document from a string has no folder, so the marker is simply removed.
    EXPECT_EQ(fromString.readFileName("Rel", ""), "maps/a.tif");
}

TEST(XML_File, ElementNamesMustBeUniqueAndPlain) {
    XML_File root;
    ASSERT_TRUE(root.openForSaveToString("1"));
    XML_File e = root.addElement("E");
    e.writeInt("a", 1);
    // The second "a" is refused and its value 2 is not written, as the count of "<a>" at the end
    // confirms.
    e.writeInt("a", 2);
    EXPECT_EQ(e.takeErrorText(), "In Element /Root/E ist der Elementname a nicht eindeutig!");
    // Names may hold ASCII letters, digits and underscores. A blank, hyphen, dot, umlaut or empty
    // name is refused with the same message as a duplicate.
    for (const char* bad : {"a b", "a-b", "a.b", "\xc3\xa4", ""}) {
        EXPECT_FALSE(e.addElement(QString::fromUtf8(bad)).isValid()) << bad;
        EXPECT_EQ(e.takeErrorText(),
                  QString::fromUtf8("In Element /Root/E ist der Elementname %1 nicht eindeutig!")
                      .arg(QString::fromUtf8(bad)));
    }
    EXPECT_TRUE(e.addElement("9_Ok").isValid());
    // Long lists of names keep every earlier name.
    for (int i = 0; i < 20; ++i) e.writeInt(QString("n%1").arg(i), i);
    EXPECT_EQ(e.takeErrorText(), "");
    // The picks cover the first, middle and last of the 20 names, and two added before them.
    for (const char* again : {"n0", "n7", "n8", "n19", "a", "9_Ok"}) {
        EXPECT_FALSE(e.addElement(again).isValid()) << again;
        EXPECT_FALSE(e.isValidElementName(again)) << again;
        EXPECT_TRUE(e.takeErrorText().contains("nicht eindeutig"));
    }
    EXPECT_TRUE(e.isValidElementName("n20"));
    // With the check off a repeated name is written again, which leaves two "a" elements: 1 and 3.
    e.setCheckUniqueNames(false);
    e.writeInt("a", 3);
    EXPECT_EQ(e.takeErrorText(), "");
    const QString text = root.closeToString();
    EXPECT_EQ(text.count("<a>"), 2);
    EXPECT_TRUE(text.contains("<a>3</a>"));
}

TEST(XML_File, ElementLookupSearchesDescendantsUnlessDirectOnly) {
    XML_File root;
    loadString(root, "<Root><A><Deep>1</Deep></A><Deep>2</Deep><B><Only>x</Only></B></Root>");
    EXPECT_EQ(root.getElement("Deep").text(), "1");  // inside an earlier sibling wins
    // The direct search skips the "Deep" inside A and finds the root's own child.
    EXPECT_EQ(root.getElement("Deep", true).text(), "2");
    EXPECT_TRUE(root.getElement("Only").isValid());
    XML_File none = root.getElement("Only", true);
    EXPECT_FALSE(none.isValid());
    // The failed lookup is recorded on the handle that was asked; the invalid handle it returned
    // has texts of its own.
    EXPECT_EQ(root.takeErrorText(), "Das Element /Root/Only wurde nicht gefunden!");
    // A detached handle refuses everything and keeps the defaults.
    EXPECT_EQ(none.readInt("x", 7), 7);
    EXPECT_EQ(none.takeErrorText(), "Datei nicht geöffnet!");
    none.writeInt("x", 1);
    EXPECT_EQ(none.takeErrorText(), "Datei wurde nicht zum Schreiben geöffnet!");
}

// A handle read by many names (as the settings are) answers as the walk in
// document order does, also once it answers from its index of names: the
// earlier element at any depth wins, a missing name stays missing, and a
// child handle looks below its own element only.
TEST(XML_File, ManyLookupsOnOneHandleKeepDocumentOrder) {
    XML_File root;
    loadString(root,
               "<Root><A><Deep>1</Deep><K>a</K></A><Deep>2</Deep><B><K>b</K><Only>x</Only></B>"
               "<K>c</K><E/></Root>");
    // "E" is present but empty and gives "", unlike a missing name. "B" gives the texts of its
    // children joined together, "b" and "x". "Root" is missing because a handle searches below its
    // element and does not find itself.
    const struct {
        const char* name;
        const char* text;  // null: missing
    } cases[] = {{"Deep", "1"},        {"K", "a"},  {"Only", "x"},    {"E", ""},
                 {"Missing", nullptr}, {"B", "bx"}, {"Root", nullptr}};
    // Far beyond the look-ups after which the handle keeps an index.
    for (int round = 0; round < 10; ++round) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " round " + std::to_string(round));
            // The default "-" matches none of the texts in the document, so a miss cannot be
            // mistaken for a value.
            EXPECT_EQ(root.readString(c.name, "-"), c.text ? c.text : "-");
        }
    }
    XML_File b = root.getElement("B");
    for (int round = 0; round < 20; ++round) {
        EXPECT_EQ(b.readString("K", "-"), "b");
        // "Deep" exists twice in the document, but not below B.
        EXPECT_EQ(b.readString("Deep", "-"), "-");
    }
    // Closed and opened with another document, the handle answers from that one.
    root.close();
    loadString(root, "<Root><K>new</K></Root>");
    // An index kept from the first document would answer "a" here, or point to elements that no
    // longer exist.
    for (int round = 0; round < 20; ++round) EXPECT_EQ(root.readString("K", "-"), "new");
}

TEST(XML_File, DirectValuesReadOnlyTheHandlesOwnChildren) {
    // An object's element whose sign below it holds keys of the same names.
    XML_File root;
    loadString(root,
               "<Root><Sign><Height>16</Height><Pos X=\"1\" Y=\"2\"/><C Red=\"1\" Green=\"0\" Blue=\"0\"/>"
               "<When><Date Year=\"2020\" Month=\"1\" Day=\"2\"/><Time Hour=\"3\" Minute=\"4\" "
               "Second=\"5\" Millisecond=\"6\"/></When></Sign><Name>own</Name></Root>");
    EXPECT_EQ(root.readDouble("Height", -1.0), 16.0) << "any depth by default";
    root.setDirectValues(true);
    // The height belongs to the sign inside the element. Read as the object's own it would be
    // wrong, so the default has to come back.
    EXPECT_EQ(root.readDouble("Height", -1.0), -1.0);
    EXPECT_EQ(root.readP2D("Pos", P2D(9, 9)).x, 9.0);
    EXPECT_EQ(root.readColor("C", RGBAColor(0, 0, 1)).b, 1.0f);
    EXPECT_FALSE(root.readDateTime("When", QDateTime()).isValid());
    EXPECT_EQ(root.readString("Name", "x"), "own");
    // Handles made from it later read direct children too.
    XML_File sign = root.getElement("Sign", true);
    EXPECT_EQ(sign.readDouble("Height", -1.0), 16.0);
    // "When" is a direct child of the sign, and its Date and Time are direct children of "When",
    // so the direct search works at both steps.
    EXPECT_EQ(sign.readDateTime("When", QDateTime()),
              QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5, 6), Qt::UTC));
    // "Name" stands beside the sign, not inside it.
    EXPECT_EQ(sign.readString("Name", "none"), "none");
}

TEST(XML_File, ListsInBothStyles) {
    const char* const badIndex = "Fehlerhafter Index bei Listenelement P.";
    {
        SCOPED_TRACE("numbered names");
        XML_File root;
        // In this style the number is part of the element name. The entries have a gap at 1, a
        // foreign name in between, and two endings that are no valid index.
        loadString(root,
                   "<Root><L><P_0>a</P_0><Q_1>q</Q_1><P_2>c</P_2><P_x>x</P_x><P_-3>n</P_-3>"
                   "<P_2000000000>far</P_2000000000></L></Root>");
        XML_File list = root.getElement("L");
        EXPECT_EQ(list.getListElement("P", 0).text(), "a");
        EXPECT_EQ(list.getListElement("P", 2).text(), "c");
        EXPECT_EQ(list.getListElement("P", 2000000000).text(), "far");
        // The wanted number must match exactly: these lie in the gap, just past the small entries
        // and directly beside the far one.
        for (int bad : {1, 3, 1999999999, 2000000001}) {
            EXPECT_FALSE(list.getListElement("P", bad).isValid()) << bad;
            EXPECT_EQ(list.takeErrorText(), badIndex);
        }
        EXPECT_FALSE(list.getListElement("P", -1).isValid());
        EXPECT_EQ(list.takeErrorText(), badIndex);
        // No entry of this name exists at all, which gives the message for a missing element and
        // not the one for a bad index.
        EXPECT_FALSE(list.getListElement("R", 0).isValid());
        EXPECT_EQ(list.takeErrorText(), "Das Element /Root/L/R wurde nicht gefunden!");
        // The index shows in the path of the handle.
        XML_File e = list.getListElement("P", 0);
        e.getElement("nothing");
        EXPECT_EQ(e.takeErrorText(), "Das Element /Root/L/P_0/nothing wurde nicht gefunden!");
    }
    {
        SCOPED_TRACE("indexed entries");
        XML_File root;
        root.setIndexedLists(true);
        // In this style the entries share one name and carry their number in an INDEX child. Here
        // two claim the number 1, one has no INDEX and one has no number in it.
        loadString(root,
                   "<Root><P><INDEX>1</INDEX><v>first</v></P><P><v>no index</v></P>"
                   "<P><INDEX>1</INDEX><v>later</v></P><P><INDEX>x</INDEX></P></Root>");
        // Of two entries with the same number the later one is used.
        EXPECT_EQ(root.getListElement("P", 1).readString("v", ""), "later");
        // An entry without a usable INDEX does not count as number 0.
        EXPECT_FALSE(root.getListElement("P", 0).isValid());
        EXPECT_EQ(root.takeErrorText(), badIndex);
    }
}

TEST(XML_File, StateErrorsStayOnTheObjectCalled) {
    XML_File root;
    EXPECT_FALSE(root.close());
    EXPECT_EQ(root.takeErrorText(), "Datei nicht geöffnet!");
    EXPECT_EQ(root.takeErrorText(), "");

    // Opening for saving does not create the file; it is written by close(), which this root never
    // reaches.
    ASSERT_TRUE(root.openForSave("unused.xml", "1"));
    EXPECT_EQ(root.closeToString(), "");
    EXPECT_EQ(root.takeErrorText(), "Datei wurde nicht zum Speichern als String geöffnet!");
    // The refused closeToString() left the root open, so elements can still be added.
    XML_File h = root.addElement("H");
    // Opening and closing are reserved for the root; a handle to an element is refused both.
    EXPECT_FALSE(h.openForSave("x", "1"));
    EXPECT_EQ(h.takeErrorText(), "Nur der Root der XML-Struktur kann gespeichert werden!");
    EXPECT_FALSE(h.close());
    EXPECT_EQ(h.takeErrorText(), "Nur der Root der XML-Struktur kann Datei wieder schließen!");
    h.readInt("x", 0);
    EXPECT_EQ(h.takeErrorText(), "Datei wurde zum Schreiben geöffnet!");
    // The errors made on h did not reach the root.
    EXPECT_EQ(root.takeErrorText(), "");
    // A root holds one document at a time, so it must be closed before it opens another.
    EXPECT_FALSE(root.openForLoadFromString("<Root/>", "x"));
    EXPECT_EQ(root.takeErrorText(), "Bereits eine Datei zum Speichern geöffnet!");

    XML_File loaded;
    loadString(loaded, "<Root/>");
    EXPECT_FALSE(loaded.openForLoad("other.xml", "x"));
    EXPECT_EQ(loaded.takeErrorText(), "Datei bereits zum Laden geöffnet!");
    loaded.writeInt("x", 1);
    EXPECT_EQ(loaded.takeErrorText(), "In eine zum Lesen geöffnete Datei kann nicht geschrieben werden!");
    // The refused calls did not harm the loaded document: it is still open and closes normally.
    EXPECT_TRUE(loaded.close());

    XML_File broken;
    EXPECT_FALSE(broken.openForLoadFromString("<Root><a></Root>", "x"));
    // Column 16 is the end of "</Root>", the tag that does not match the open "a".
    EXPECT_EQ(broken.takeErrorText().toStdString(),
              "String kann nicht gelesen werden: Zeile 1, Spalte 16: Die Datei ist kein gültiges XML.");
    EXPECT_FALSE(broken.openForLoad("/nonexistent/file.xml", "x"));
    EXPECT_EQ(broken.takeErrorText(),
              "Datei /nonexistent/file.xml kann nicht gelesen werden: Die Datei kann nicht geöffnet werden.");
    EXPECT_FALSE(broken.close());  // a failed open leaves the root closed
}

// Documents beyond the reader's caps are refused before the DOM parser sees
// them (100,000 nested elements kept it busy for half a minute), with the
// reason in the error text; a document just inside the caps still loads.
TEST(XML_File, DocumentsBeyondTheCapsAreRefusedWithTheReason) {
    // The result has depth + 1 levels, as the Root counts too: 255 gives the 256 that are allowed,
    // 256 is one too many.
    auto nested = [](int depth) {
        QString xml = QStringLiteral("<Root>");
        for (int i = 0; i < depth; ++i) xml += QStringLiteral("<a>");
        for (int i = 0; i < depth; ++i) xml += QStringLiteral("</a>");
        return xml + QStringLiteral("</Root>");
    };
    struct Case {
        const char* what;
        QString xml;
        const char* reason;  // null: loads
    };
    const Case cases[] = {
        {"100,000 nested elements", nested(100000),
         "Zeile 1: Das Element „a“ ist tiefer als die erlaubten 256 Ebenen verschachtelt."},
        {"257 levels", nested(256), "Zeile 1: Das Element „a“ ist tiefer als die erlaubten 256 Ebenen verschachtelt."},
        {"256 levels", nested(255), nullptr},
        {"entity declared", QStringLiteral("<!DOCTYPE Root [<!ENTITY e \"xx\">]><Root>&e;</Root>"),
         "Zeile 1: Die Datei deklariert oder nutzt Entitäten; solche Dateien werden nicht gelesen."},
        // Cut off in the middle, and no XML at all (the reader's line and column).
        {"truncated", QStringLiteral("<Root>\n <Info>\n  <Name>x</Name>\n"),
         "Zeile 4: Die Datei endet im Element „Info“ vorzeitig; sie ist unvollständig."},
        {"plain text", QStringLiteral("Tour 1\n"), "Zeile 1, Spalte 1: Die Datei ist kein gültiges XML."},
    };
    test::TempDir dir;
    for (const Case& c : cases) {
        const std::string path = dir.file("doc.xml");
        test::writeFile(path, c.xml.toStdString());
        XML_File fromFile;
        XML_File fromString;
        // Both ways of loading get the same text and have to give the same reason; only the words
        // in front of it differ.
        const bool fileOpened = fromFile.openForLoad(q(path), "Project");
        const bool stringOpened = fromString.openForLoadFromString(c.xml, "Project");
        if (!c.reason) {
            EXPECT_TRUE(fileOpened) << c.what;
            EXPECT_TRUE(stringOpened) << c.what;
            continue;
        }
        EXPECT_FALSE(fileOpened) << c.what;
        EXPECT_EQ(fromFile.takeErrorText(), QStringLiteral("Datei %1 kann nicht gelesen werden: %2")
                                                .arg(q(path), QString::fromUtf8(c.reason)))
            << c.what;
        // A refused document leaves the root closed, so there is nothing to close.
        EXPECT_FALSE(fromFile.close()) << c.what;
        EXPECT_FALSE(stringOpened) << c.what;
        EXPECT_EQ(fromString.takeErrorText(),
                  QStringLiteral("String kann nicht gelesen werden: %1").arg(QString::fromUtf8(c.reason)))
            << c.what;
    }
}

TEST(XML_File, FailedSaveReportsFalseAndKeepsTheOldFile) {
    test::TempDir dir;
    const std::string path = dir.file("keep.xml");
    {
        XML_File root;
        // The folder does not exist, yet opening succeeds: nothing touches the disk before
        // close(), which is where the failure shows.
        ASSERT_TRUE(root.openForSave(q(path + "/missing/folder.xml"), "1"));
        root.writeInt("a", 1);
        EXPECT_FALSE(root.close());
        EXPECT_EQ(root.takeErrorText(),
                  q("Datei " + path + "/missing/folder.xml konnte nicht geschrieben werden."));
        EXPECT_FALSE(root.close());  // the failed write still closed the root
    }
    // A successful save replaces an existing file as a whole; a root destroyed
    // while open for saving writes nothing.
    test::writeFile(path, std::string(10000, 'x'));
    {
        XML_File root;
        ASSERT_TRUE(root.openForSave(q(path), "1"));
        root.writeInt("a", 1);
    }
    // The root above was destroyed without close(), so the old content is untouched.
    EXPECT_EQ(test::readFile(path), std::string(10000, 'x'));
    XML_File root;
    ASSERT_TRUE(root.openForSave(q(path), "1"));
    root.writeInt("a", 1);
    EXPECT_TRUE(root.close());
    // The new document is far shorter than the 10000 characters before it, and none of them is
    // left behind it.
    EXPECT_EQ(test::readFile(path),
              "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<Root FileFormat=\"1\">\n <a>1</a>\n</Root>\n");
}

TEST(XML_File, StringFormCarriesUtf8BytesOneCharacterEach) {
    XML_File root;
    ASSERT_TRUE(root.openForSaveToString("1"));
    root.writeString("s", QString::fromUtf8("\xc3\xa4"));
    const QString text = root.closeToString();
    // The letter is two bytes in UTF-8 and becomes two characters in the string. A caller that
    // wants the bytes has to convert with toLatin1(); toUtf8() would encode them a second time.
    EXPECT_TRUE(text.contains(QString::fromLatin1("<s>\xc3\xa4</s>")));
    EXPECT_EQ(root.fileName(), "");
}

TEST(XML_File, NumberTextsKeepTheirRounding) {
    // Exact halves round away from zero, zero carries no sign, a tiny negative
    // keeps its sign; stored files depend on these texts staying the same.
    const struct {
        double value;
        const char* text;
    } doubles[] = {
        {-0.0, "0.0000000000"},
        {1.0 / 2048, "0.0004882813"},
        {-1.0 / 2048, "-0.0004882813"},
        {3.00048828125, "3.0004882813"},
        {-1e-11, "-0.0000000000"},
        {0.5e-10, "0.0000000001"},
        {32512345.625, "32512345.6250000000"},
        {HUGE_VAL, "inf"},
        {-HUGE_VAL, "-inf"},
    };
    XML_File root;
    ASSERT_TRUE(root.openForSaveToString("1.0"));
    XML_File v = root.addElement("V");
    // The element names D0, D1 and so on follow the table, so a failure names its row.
    for (size_t i = 0; i < std::size(doubles); ++i) v.writeDouble(QString("D%1").arg(i), doubles[i].value);
    // 0.03125 and 0.96875 are exact halves at four decimals and go up to 0.0313 and 0.9688; the
    // negative zero loses its sign here as well.
    v.writeColor("Col", RGBAColor(0.03125f, 0.96875f, -0.0f));
    const std::string text = root.closeToString().toStdString();
    for (size_t i = 0; i < std::size(doubles); ++i) {
        const std::string want =
            "<D" + std::to_string(i) + ">" + doubles[i].text + "</D" + std::to_string(i) + ">";
        EXPECT_NE(text.find(want), std::string::npos) << want;
    }
    EXPECT_NE(text.find("Red=\"0.0313\" Green=\"0.9688\" Blue=\"0.0000\""), std::string::npos) << text;
}

// Names the document holds nowhere, read as direct values and at any depth:
// every typed reader gives its default (not the first child's value).
TEST(XML_File, NamesTheDocumentLacksGiveTheDefaults) {
    XML_File root;
    loadString(root, "<Root><P X=\"1\" Y=\"2\" Z=\"3\">5</P><T>True</T></Root>");
    // The same root is switched from one mode to the other, so the setting must take effect on a
    // document already loaded.
    for (bool direct : {false, true}) {
        SCOPED_TRACE(direct ? "direct" : "any depth");
        root.setDirectValues(direct);
        EXPECT_EQ(root.readString("Absent", "d"), "d");
        EXPECT_EQ(root.readInt("Absent", -3), -3);
        EXPECT_EQ(root.readInt64("Absent", -4), -4);
        EXPECT_EQ(root.readDouble("Absent", -5.5), -5.5);
        EXPECT_FALSE(root.readBool("Absent", false));
        EXPECT_EQ(root.readP2D("Absent", P2D(7, 8)).x, 7.0);
        EXPECT_EQ(root.readP3D("Absent", P3D(7, 8, 9)).z, 9.0);
        EXPECT_FALSE(root.readDateTime("Absent", QDateTime()).isValid());
        EXPECT_FALSE(root.getElement("Absent", direct).isValid());
        // The names that do exist are direct children and are found in both modes.
        EXPECT_EQ(root.readInt("P", 0), 5);
        EXPECT_TRUE(root.readBool("T", false));
    }
}

// A loaded section handed out as a DOM element (to be copied into another
// document) holds the section's elements, attributes and texts.
TEST(XML_File, LoadedSectionAsDomElement) {
    XML_File root;
    loadString(root, "<Root><S a=\"1\"><K>x</K><C><![CDATA[<y>]]></C></S><Other/></Root>");
    const QDomElement s = root.getElement("S").domElement();
    ASSERT_FALSE(s.isNull());
    EXPECT_EQ(s.tagName(), "S");
    EXPECT_EQ(s.attribute("a"), "1");
    EXPECT_EQ(s.firstChildElement("K").text(), "x");
    // The CDATA section stays one and does not turn into plain text, so a copy into another
    // document is written the same way.
    EXPECT_TRUE(s.firstChildElement("C").firstChild().isCDATASection());
    EXPECT_EQ(s.firstChildElement("C").text(), "<y>");
    // "Other" follows S in the document but is not reachable from the element handed out.
    EXPECT_TRUE(s.nextSiblingElement().isNull()) << "the section alone";
}
