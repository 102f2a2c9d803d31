// Project files: the layout of a saved project, both list styles with the
// upgrade question, adding projects, atomic saves, the demo project and
// hostile files.
#include "tests/LCGeoObj/GeoTestSupport.h"

#include "app/Product.h"
#include "app/Prompt.h"
#include "tools/demodata/DemoData.h"

#include <QDir>
#include <QFile>

using namespace geotest;

namespace {

// The project manager is one shared instance, so its state outlives a test; this is why tests call
// reset() before they rely on it. The scratch folder is a member, and GoogleTest builds a new
// fixture object for each test, so files are not shared.
class ProjectFileTest : public GeoTest {
protected:
    ProjectManager* pm() const { return ProjectManager::instance(); }
    // A copy of a fixture in a scratch folder.
    QString copyFixture(const char* name) {
        // The copy keeps the fixture's name, so a second call for the same name overwrites
        // whatever the test saved there. Tests save to the copy, not to the fixture.
        const QString to = QString::fromStdString(dir.file(name));
        test::writeFile(to.toStdString(), test::readFile(test::dataPath(std::string("LCGeoObj/") + name)));
        return to;
    }
    static std::string fixture(const char* name) {
        return test::readFile(test::dataPath(std::string("LCGeoObj/") + name));
    }
    test::TempDir dir;
};

const char kDemoDescription[] =
    "<p>Eine Tagestour im <b>Hochwald</b> mit Brücke, Waldgebiet, Route und Punkten.</p>";

// The search goes on one character after each hit, so overlapping matches count: "aa" is found
// twice in "aaa".
size_t occurrences(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

}  // namespace

TEST_F(ProjectFileTest, LayoutOfASavedProject) {
    pm()->reset();
    pm()->newProject(QStringLiteral("Urlaub"));
    pm()->setDescription(QStringLiteral("<p>Ferien</p>"));
    // The line is added before the POI, so record 0 has type 1 and record 1 has type 0 in the
    // checks below.
    makeLine(2);
    gom()->addObject(new POI(1, 1));
    const QString file = QString::fromStdString(dir.file("neu.vxt"));
    ASSERT_TRUE(pm()->saveProjectAs(file, 2.0));
    const std::string text = test::readFile(file.toStdString());
    // The adjacent literals join into a single array element. It covers the file's head up to the
    // first record's type; the second record is checked with separate searches.
    const char* expected[] = {
        "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<Root FileFormat=\"VX3D-Project-File\">\n <Info>\n"
        "  <ProductVersion>\n   <Version>8.0</Version>\n   "
        "<FileFormatVersion>2.0000000000</FileFormatVersion>\n"
        "  </ProductVersion>\n  <Language>German</Language>\n </Info>\n <Header>\n"
        "  <Projectname>Urlaub</Projectname>\n  <countOfObjects>2</countOfObjects>\n"
        "  <description><![CDATA[<p>Ferien</p>]]></description>\n </Header>\n <Content>\n  <LCGeoObjects>\n"
        "   <count>2</count>\n   <LCGeoObject>\n    <INDEX>0</INDEX>\n    <GeoObjectType>1</GeoObjectType>\n",
    };
    EXPECT_EQ(text.substr(0, std::string(expected[0]).size()), expected[0]);
    // The closing bracket in the pattern keeps the enclosing LCGeoObjects element from being
    // counted.
    EXPECT_EQ(occurrences(text, "<LCGeoObject>"), 2u);
    EXPECT_NE(text.find("<INDEX>1</INDEX>\n    <GeoObjectType>0</GeoObjectType>"), std::string::npos);
    EXPECT_EQ(pm()->fileName(), file);
    EXPECT_EQ(pm()->windowTitleSuffix(), " - [neu.vxt]");
    EXPECT_FALSE(pm()->isModified());
}

TEST_F(ProjectFileTest, EmptyProjectHasNoContentAndOpens) {
    pm()->reset();
    pm()->newProject(QStringLiteral("leer"));
    const QString file = QString::fromStdString(dir.file("leer.vxt"));
    ASSERT_TRUE(pm()->saveProjectAs(file, 2.0));
    EXPECT_EQ(test::readFile(file.toStdString()).find("<Content>"), std::string::npos);
    pm()->reset();
    EXPECT_TRUE(pm()->openProject(file));
    EXPECT_EQ(pm()->objectCount(), 0);
    EXPECT_EQ(pm()->projectName(), "leer");
}

TEST_F(ProjectFileTest, DemoProjectReopensAndSavesUnchanged) {
    // Both versions, and "]]>" in the description: open, save, same bytes.
    struct Case {
        const char* file;
        // NoButton marks a case in which no question may come up.
        QMessageBox::StandardButton answer;
        double version;
        int objects;
    };
    // The generated projects hold the two height-profile lines as well.
    const Case cases[] = {{"demo-2.0.vxt", QMessageBox::NoButton, 2.0, 12},
                          {"demo-1.5.vxt", QMessageBox::No, 1.5, 12},
                          {"demo-cdata.vxt", QMessageBox::NoButton, 2.0, 10}};
    for (const Case& c : cases) {
        // Made anew in each round, so boxes() holds the questions of this case alone: one for the
        // 1.5 file, none for the others.
        RecordingPrompt prompt;
        if (c.answer != QMessageBox::NoButton) prompt.answer(c.answer);
        pm()->reset();
        const QString file = copyFixture(c.file);
        ASSERT_TRUE(pm()->openProject(file)) << c.file;
        EXPECT_EQ(pm()->formatVersion(), c.version);
        EXPECT_EQ(gom()->objectCount(), c.objects) << c.file;
        EXPECT_FALSE(pm()->isModified());
        ASSERT_TRUE(pm()->saveProject()) << c.file;
        // Answering No keeps the 1.5 layout, so that file too must come back byte for byte.
        EXPECT_EQ(test::readFile(file.toStdString()), fixture(c.file)) << c.file;
        EXPECT_FALSE(QFile::exists(file + QStringLiteral("_temp")));
        EXPECT_EQ(prompt.boxes().size(), c.answer == QMessageBox::NoButton ? 0 : 1);
    }
    pm()->reset();
    // A CDATA section ends at the first "]]>", so text containing it cannot be stored in one
    // section. Equal bytes alone would not show that the description was read whole; this does.
    ASSERT_TRUE(pm()->openProject(copyFixture("demo-cdata.vxt")));
    EXPECT_EQ(pm()->description(), "<p>Vergleich: <code>a[b[0]]>1</code> und ]]> mitten im Text</p>");
}

// The blocks build on each other. Abort leaves the project at 1.5, so the next save asks again;
// Yes moves it to 2.0; yes to all comes last because its answer outlasts the project.
TEST_F(ProjectFileTest, UpgradeQuestion) {
    pm()->reset();
    const QString file = copyFixture("demo-1.5.vxt");
    ASSERT_TRUE(pm()->openProject(file));
    {
        RecordingPrompt prompt;
        prompt.answer(QMessageBox::Abort);
        // Abort is reported as success: true means that no error occurred, not that a file was
        // written.
        EXPECT_TRUE(pm()->saveProject());
        ASSERT_EQ(prompt.boxes().size(), 1);
        EXPECT_EQ(prompt.boxes()[0].title, "Welche VXT-Dateiversion wollen Sie verwenden?");
        EXPECT_TRUE(prompt.boxes()[0].text.startsWith(QStringLiteral("Das bestehende Projekt basiert")));
        EXPECT_EQ(prompt.boxes()[0].buttons,
                  QMessageBox::Yes | QMessageBox::YesToAll | QMessageBox::No | QMessageBox::Abort);
        EXPECT_EQ(test::readFile(file.toStdString()), fixture("demo-1.5.vxt")) << "nothing written";
    }
    {
        RecordingPrompt prompt;
        prompt.answer(QMessageBox::Yes);
        ASSERT_TRUE(pm()->saveProject());
        EXPECT_EQ(test::readFile(file.toStdString()), fixture("demo-2.0.vxt")) << "indexed lists, 2.0";
        EXPECT_EQ(pm()->formatVersion(), 2.0);
        EXPECT_TRUE(pm()->saveProject());
        EXPECT_EQ(prompt.boxes().size(), 1) << "a 2.0 project is not asked about";
    }
    {
        RecordingPrompt prompt;
        prompt.answer(QMessageBox::YesToAll);
        // The project and its file are now at 2.0, so a new 1.5 copy has to be opened to get the
        // question.
        pm()->reset();
        const QString a = copyFixture("demo-1.5.vxt");
        ASSERT_TRUE(pm()->openProject(a));
        ASSERT_TRUE(pm()->saveProject());
        pm()->reset();
        const QString b = QString::fromStdString(dir.file("b.vxt"));
        // QFile::copy does not overwrite, so the target needs a name not used before. The second
        // project has its own file to show that the answer holds across reset() and another open.
        QFile::copy(QString::fromStdString(test::dataPath("LCGeoObj/demo-1.5.vxt")), b);
        ASSERT_TRUE(pm()->openProject(b));
        ASSERT_TRUE(pm()->saveProject());
        EXPECT_EQ(prompt.boxes().size(), 1) << "yes to all holds";
        EXPECT_EQ(test::readFile(b.toStdString()), fixture("demo-2.0.vxt"));
    }
}

TEST_F(ProjectFileTest, AddingAProjectKeepsTheOpenOne) {
    pm()->reset();
    const QString file = copyFixture("demo-2.0.vxt");
    ASSERT_TRUE(pm()->openProject(file));
    const QString second = QString::fromStdString(dir.file("zweites.vxt"));
    {
        // The second file is built in the same object list, so the demo's objects have to go
        // first; they come back when the demo file is opened again below.
        gom()->clear();
        makeLine(2, true, QStringLiteral("Linie"));
        // Name and id are already taken in the demo project, so adding this line must change both.
        auto* twice = makeLine(2, true, QStringLiteral("Rundtour Hochwald"));
        twice->setId(3001);
        ASSERT_TRUE(pm()->saveObjectsAsProject(second, 1.5, gom()->objects()));
    }
    pm()->reset();
    ASSERT_TRUE(pm()->openProject(file));
    // The clash over "Linie" is set up in the open project and then marked as saved, so that
    // isModified() below can only come from addProject().
    makeLine(1, true, QStringLiteral("Linie"));
    gom()->clearModified();
    ASSERT_TRUE(pm()->addProject(second));
    EXPECT_EQ(pm()->fileName(), file);
    EXPECT_EQ(pm()->projectName(), "Demo Hochwald");
    EXPECT_EQ(pm()->description(), kDemoDescription);
    EXPECT_EQ(pm()->formatVersion(), 2.0) << "the added file's 1.5 reads only that file";
    EXPECT_TRUE(pm()->isModified());
    EXPECT_NE(gom()->findObjectByName(QStringLiteral("Linie (1)")), nullptr);
    LCGeoObject* copy = gom()->findObjectByName(QStringLiteral("Rundtour Hochwald (1)"));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->id(), 3001u) << "a used id is replaced";
}

TEST_F(ProjectFileTest, SavesReplaceTheOldFileOnlyWhenComplete) {
    pm()->reset();
    pm()->newProject(QStringLiteral("p"));
    makeLine(3);
    const QString file = QString::fromStdString(dir.file("p.vxt"));
    test::writeFile(file.toStdString(), "alt");
    // The temporary file cannot be made: a folder stands in its place.
    ASSERT_TRUE(QDir().mkdir(file + QStringLiteral("_temp")));
    EXPECT_FALSE(pm()->saveProjectAs(file, 2.0));
    EXPECT_EQ(test::readFile(file.toStdString()), "alt");
    EXPECT_TRUE(pm()->isModified());
    // A failed save must not take over the name, or the next plain save would go to a file the
    // project was never stored in.
    EXPECT_NE(pm()->fileName(), file);
    ASSERT_TRUE(QDir().rmdir(file + QStringLiteral("_temp")));
    ASSERT_TRUE(pm()->saveProjectAs(file, 2.0));
    EXPECT_NE(test::readFile(file.toStdString()).find("VX3D-Project-File"), std::string::npos);
    EXPECT_FALSE(QFile::exists(file + QStringLiteral("_temp")));
    EXPECT_FALSE(pm()->isModified());

    // Without a product nothing is written.
    Product* product = Product::current();
    // The current product is global, so it is put back at the end. The checks in between are
    // EXPECT, which go on after a failure and so reach that line.
    Product::setCurrent(nullptr);
    const QString other = QString::fromStdString(dir.file("ohne.vxt"));
    EXPECT_FALSE(pm()->saveProjectAs(other, 2.0));
    EXPECT_FALSE(QFile::exists(other));
    EXPECT_TRUE(pm()->saveToString().isNull());
    Product::setCurrent(product);
}

TEST_F(ProjectFileTest, FileWithoutInfoUsesTheOlderListStyle) {
    const QString file = QString::fromStdString(dir.file("alt.vxt"));
    // This style numbers the element names, LCGeoObject_0 and Point_0, where the 2.0 layout
    // repeats LCGeoObject with an INDEX inside. With no Info there is no version to read, and -1
    // stands for that.
    test::writeFile(
        file.toStdString(),
        "<Root><Content><LCGeoObjects><count>1</count><LCGeoObject_0><GeoObjectType>1</GeoObjectType>"
        "<Name>Alt</Name><PathDrawType>6</PathDrawType><PathPoints><count>1</count>"
        "<Point_0><GeoPosition X=\"9\" Y=\"48\"/></Point_0></PathPoints></LCGeoObject_0>"
        "</LCGeoObjects></Content></Root>");
    pm()->reset();
    ASSERT_TRUE(pm()->openProject(file));
    EXPECT_EQ(pm()->formatVersion(), -1.0);
    ASSERT_EQ(gom()->count(), 1);
    // The cast relies on type 1 in the record, the type a line is saved with.
    EXPECT_EQ(static_cast<Path*>(gom()->object(0))->pointCount(), 1);
    EXPECT_TRUE(pm()->projectName().isNull());
}

TEST_F(ProjectFileTest, HostileFilesFailCleanly) {
    const std::string demo = fixture("demo-2.0.vxt");
    // Swaps the first occurrence only. If the text were gone from the demo, the unchanged good
    // file would come back, so the lambda reports that itself.
    auto replaced = [&demo](const std::string& from, const std::string& to) {
        std::string s = demo;
        const size_t at = s.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) s.replace(at, from.size(), to);
        return s;
    };
    struct Case {
        const char* name;
        std::string text;
    };
    // Each replacement changes one value. 15 asks for one record more than the 14 given.
    // 2000000000 still fits a signed 32-bit int (limit 2147483647), so it arrives as a real count,
    // not as an overflow. The last four are type numbers the loader has to refuse.
    const Case cases[] = {
        {"not well-formed", demo.substr(0, demo.size() / 2)},
        {"not XML", "\x01\x02 kein XML"},
        {"records beyond", replaced("<count>14</count>", "<count>15</count>")},
        {"2e9 records", replaced("<count>14</count>", "<count>2000000000</count>")},
        {"2e9 points", replaced("<count>36</count>", "<count>2000000000</count>")},
        {"unknown PathDrawType",
         replaced("<PathDrawType>6</PathDrawType>", "<PathDrawType>9</PathDrawType>")},
        {"border type 7", replaced("<BorderType>0</BorderType>", "<BorderType>7</BorderType>")},
        {"arrow type -1", replaced("<ArrowType>0</ArrowType>", "<ArrowType>-1</ArrowType>")},
        {"marker type 12", replaced("<MarkerType>0</MarkerType>", "<MarkerType>12</MarkerType>")},
    };
    const QString good = copyFixture("demo-2.0.vxt");
    for (const Case& c : cases) {
        const QString file = QString::fromStdString(dir.file("feind.vxt"));
        test::writeFile(file.toStdString(), c.text);
        // Both ways in are tried: the file is opened into an empty manager, then added to a good
        // project.
        pm()->reset();
        EXPECT_FALSE(pm()->openProject(file)) << c.name;
        EXPECT_EQ(gom()->objectCount(), 0) << c.name << ": nothing of a refused file stays";
        // Added to an open project, the file adds nothing either; the
        // project keeps its name, objects and unsaved state.
        ASSERT_TRUE(pm()->openProject(good));
        const int objects = gom()->objectCount();
        const QString name = pm()->projectName();
        EXPECT_FALSE(pm()->addProject(file)) << c.name;
        EXPECT_EQ(gom()->objectCount(), objects) << c.name;
        EXPECT_EQ(pm()->projectName(), name) << c.name;
        EXPECT_FALSE(pm()->isModified()) << c.name;
        EXPECT_EQ(pm()->fileName(), good) << c.name;
    }
    // A bad routing count costs no line: the routed line keeps its three
    // routing points, made-up ones are added only for a believable count.
    for (const auto& [count, expected] : {std::pair{"2000000000", 3}, std::pair{"5", 5}}) {
        const QString file = QString::fromStdString(dir.file("zaehler.vxt"));
        test::writeFile(file.toStdString(),
                        replaced("<RoutingPointCount>3</RoutingPointCount>",
                                 std::string("<RoutingPointCount>") + count + "</RoutingPointCount>"));
        pm()->reset();
        ASSERT_TRUE(pm()->openProject(file)) << count;
        auto* route = static_cast<Path*>(gom()->findObjectByName(QStringLiteral("Route zum Gipfel")));
        ASSERT_NE(route, nullptr) << count;
        EXPECT_EQ(route->routingPointCount(), expected) << count;
        EXPECT_GT(route->pointCount(), 1) << count;
    }
    // 100,000 nested elements: refused before parsing, with the reason.
    std::string deep;
    // Opening and closing tags balance, so the document stays well-formed and depth is the ground
    // for refusal: 100,000 levels against the 256 allowed.
    for (int i = 0; i < 100000; ++i) deep += "<a>";
    for (int i = 0; i < 100000; ++i) deep += "</a>";
    const QString deepFile = QString::fromStdString(dir.file("tief.vxt"));
    test::writeFile(deepFile.toStdString(), replaced("<count>14</count>", "<count>14</count>" + deep));
    pm()->reset();
    EXPECT_FALSE(pm()->openProject(deepFile));
    // Just the end of the message is compared, so whatever stands before it is free to vary.
    EXPECT_TRUE(pm()->lastError().endsWith(QStringLiteral("tiefer als die erlaubten 256 Ebenen verschachtelt.")))
        << pm()->lastError().toStdString();
    EXPECT_EQ(gom()->objectCount(), 0);
    pm()->reset();
    ASSERT_TRUE(pm()->openProject(copyFixture("demo-2.0.vxt")));
    EXPECT_TRUE(pm()->lastError().isEmpty());
    // Missing and unreadable files.
    pm()->reset();
    EXPECT_FALSE(pm()->openProject(QString::fromStdString(dir.file("fehlt.vxt"))));
    EXPECT_FALSE(pm()->openProject(QString()));
    EXPECT_FALSE(pm()->addProject(QString()));
}

TEST_F(ProjectFileTest, TheDemoGeneratorWritesTheDemoProject) {
    QString error;
    ASSERT_TRUE(demo::writeGeoObjects(QString::fromStdString(dir.path()), demo::Options(), &error))
        << error.toStdString();
    const std::string file = dir.file(demo::kDemoProject);
    EXPECT_EQ(test::readFile(file), fixture("demo-2.0.vxt")) << "the same bytes on every run";
    EXPECT_EQ(gom()->count(), 0) << "the generator leaves the object list empty";

    pm()->reset();
    ASSERT_TRUE(pm()->openProject(QString::fromStdString(file)));
    auto* tour = static_cast<Path*>(gom()->findObjectByName(QStringLiteral("Rundtour Hochwald")));
    ASSERT_NE(tour, nullptr);
    int bridgePoints = 0;
    // The comparison counts as 0 or 1, so this sums the points that have a bridge mode.
    for (int i = 0; i < tour->pointCount(); ++i) bridgePoints += tour->point(i)->bridgeMode() != 0;
    EXPECT_EQ(bridgePoints, 5);
    // Called before linkIdAt(0), which is read as the one link counted here.
    EXPECT_EQ(tour->collectLinkedPoints(), 1);
    auto* hut = static_cast<POI*>(gom()->findObjectById(tour->linkIdAt(0)));
    ASSERT_NE(hut, nullptr);
    EXPECT_EQ(hut->drawType2D(), 1);
    // The link has to hold from both ends: the hut also lists the tour's id.
    EXPECT_EQ(hut->linkedPaths().count(tour->id()), 1u);
    auto* area = static_cast<Path*>(gom()->findObjectByName(QStringLiteral("Waldgebiet Nord")));
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->pathDrawType(), Path::kArea);
    auto* route = static_cast<Path*>(gom()->findObjectByName(QStringLiteral("Route zum Gipfel")));
    ASSERT_NE(route, nullptr);
    EXPECT_EQ(route->pathDrawType(), Path::kRouting);
    EXPECT_EQ(route->routingPointCount(), 3);
    EXPECT_EQ(route->routingParameterCount(), 3);
    auto* evening = gom()->findObjectByName(QStringLiteral("Abendrunde"));
    // ASSERT at each step, because the next line follows the pointer just checked.
    ASSERT_NE(evening, nullptr);
    ASSERT_NE(evening->parent(), nullptr);
    ASSERT_NE(evening->parent()->parent(), nullptr) << "a folder in a folder";
    std::set<int> kinds;
    // Other objects are skipped: drawType2D() is read through a POI pointer, so type 0 is checked
    // before the cast. The set must equal 0 to 3 exactly, with no kind absent or extra.
    for (LCGeoObject* o : gom()->allObjects())
        if (o->geoObjectType() == 0) kinds.insert(static_cast<POI*>(o)->drawType2D());
    EXPECT_EQ(kinds, (std::set<int>{0, 1, 2, 3}));
}

TEST_F(ProjectFileTest, SaveToStringIsTheCurrentFormat) {
    pm()->reset();
    makeLine(2);
    // The returned string is treated as one UTF-8 byte per character: toLatin1() gives those bytes
    // back and fromUtf8() decodes them.
    const QString text = QString::fromUtf8(pm()->saveToString().toLatin1());
    EXPECT_TRUE(text.contains(QStringLiteral("<FileFormatVersion>2.0000000000</FileFormatVersion>")));
    EXPECT_TRUE(text.contains(QStringLiteral("<INDEX>0</INDEX>")));
    // Unlike a saved file, the string begins at Root, without the XML declaration.
    EXPECT_TRUE(text.startsWith(QStringLiteral("<Root")));
}

TEST_F(ProjectFileTest, NamesAndDescriptionsOfProjects) {
    pm()->newProject(QStringLiteral("x"));
    EXPECT_EQ(pm()->fileName(), "Neu.vxt");
    pm()->setProjectName(QString());
    EXPECT_EQ(pm()->projectName(), "Undefiniert");
    pm()->setDescription(QString());
    EXPECT_EQ(pm()->description(), "keine Beschreibung vorhanden");
    // After reset() there is no file at all, which differs from the unsaved "Neu.vxt" of a new
    // project; saveProject() then returns true.
    pm()->reset();
    EXPECT_TRUE(pm()->fileName().isNull());
    EXPECT_EQ(pm()->windowTitleSuffix(), " - [kein Projekt geladen]");
    EXPECT_TRUE(pm()->saveProject()) << "no file: nothing to write";
}
