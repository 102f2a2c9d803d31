// The settings file and store: every key written and read back, the values
// taken for missing keys, the product switch, the stored logins, loading the
// user file with its default copy, and failing writes.

#include "UtilsLib/LocalSettings.h"
#include "UtilsLib/XML_File.h"
#include "app/ConfigManager.h"
#include "app/Product.h"
#include "app/Prompt.h"
#include "tests/app/AppTestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <unistd.h>

namespace {

using apptest::Workspace;

// Fixtures live below "app/" of the test data: "settings_partial.xml" is looked up as
// "app/settings_partial.xml".
QString fixturePath(const char* name) {
    return QString::fromStdString(test::dataPath(std::string("app/") + name));
}

// Hands back the content as one string, so two files can be compared byte for byte and a single
// element searched in the raw text.
std::string readAll(const QString& path) { return test::readFile(path.toStdString()); }

// A current product whose default settings file is "Defaults.xml" in the
// working folder and whose user file is "User.xml" in a folder of its own
// below the application-data folder.
class CurrentProduct {
public:
    // Product.xml is written through the workspace but read by its bare name, so the workspace's
    // folder must be the working folder when this runs. The object must outlive the calls that
    // need a current product, because the global pointer aims at its member.
    explicit CurrentProduct(const Workspace& ws) {
        // A fresh UUID (32 hex digits without braces or dashes) gives each object a user folder of
        // its own. Without it, a user file left by another test or run would be found, and the
        // first-start test could not begin with a missing folder.
        const std::string folder =
            "Lumicarta\\" + QUuid::createUuid().toString(QUuid::Id128).toStdString() + "\\";
        test::writeFile(
            ws.file("Product.xml"),
            apptest::productXml("<CFGFILE>Defaults</CFGFILE><CFGUSERFILE>User</CFGUSERFILE>"
                                "<USERCONFIGRELATIVEPATH>" +
                                folder +
                                "</USERCONFIGRELATIVEPATH>"
                                "<PROJECT_BASE>Projekte/</PROJECT_BASE>"
                                "<NUMLANGUAGES>2</NUMLANGUAGES>"
                                "<LANGUAGE_0><INFO>1031</INFO><SHORTNAME>de</SHORTNAME></LANGUAGE_0>"
                                "<LANGUAGE_1><INFO>1033</INFO><SHORTNAME>en</SHORTNAME></LANGUAGE_1>"));
        // EXPECT instead of ASSERT, because a fatal assertion returns from the function and cannot
        // be used in a constructor. After a failure the product is still made current and the test
        // goes on.
        EXPECT_TRUE(product.readProductXml("Product.xml", false));
        Product::setCurrent(&product);
    }
    // The body runs before the product member is destroyed, so the global pointer is cleared while
    // its target still exists.
    ~CurrentProduct() { Product::setCurrent(nullptr); }
    Product product;
};

// Writes a, reads the file into b and writes b again; equal files show that reading and writing
// agree. A key lost on reading is noticed only if its value differs from the one b starts with, so
// a new key needs a setter call here with a value other than its initial one.
TEST(SettingsFile, EveryKeyRoundTrips) {
    Workspace ws;
    ConfigManager a;
    a.setStartActX(12.25);
    a.setStartData(3);
    // The fractions are sums of powers of two (0.125 is 1/8), so the values are exact in a double
    // and short in decimal. That is why the comparison after the round trip can use EXPECT_EQ
    // without a tolerance.
    a.setStartEye(P3D(3500000.125, 5400000.5, 812.75));
    a.setQmFile("glidora_en");
    a.setMipmapping(1);
    a.setMap2DMipmapping(1);
    a.setMap2DMassstab(1);
    a.setMap2DShowState(false);
    a.setFieldOfView(60);
    // Quarters survive the four decimals of the file: QColor holds 0.25 as step 16384 of 65535,
    // which prints as 0.2500 and rounds back to the same step.
    a.setGridColor(QColor::fromRgbF(0.25f, 0.5f, 0.75f));
    a.setVectorSettings("Wege=1;Orte=0");
    a.setRoutingPathWidth(4.5);
    a.setAreaAlpha(0.125);
    a.setHpGradientSpeed(7.5f);
    a.setHpSingleData(false);
    a.setProxyHostName("proxy.example.org");
    a.setAutoSaveConfig(true);
    a.setCloudEmail("wanderer@example.org");
    a.setCloudPassword("Geheim-äöü€");
    a.setLocrUser("läufer");
    // The characters <, & and > have a meaning in XML, so this value comes back intact only if
    // writing escapes them and reading undoes it. The "Wege & Pfade" layer below does the same for
    // list entries.
    a.setPhotoLayerCacheDir("/tmp/photos <&>");
    a.setMapLayers({"Relief", "Wege & Pfade"});
    a.addUncheckedMapLayer("Wege & Pfade");
    a.setShowRegionBoundaries(false);
    const QString first = ws.path() + "/first.xml", second = ws.path() + "/second.xml";
    ASSERT_TRUE(a.writeFile(first, false));
    EXPECT_FALSE(a.isChanged());

    ConfigManager b;
    // Raised on purpose: the check after the read then shows that readFile lowers the flag, not
    // that a new object merely starts without it.
    b.setChanged(true);
    ASSERT_TRUE(b.readFile(first, false));
    EXPECT_FALSE(b.isChanged());
    ASSERT_TRUE(b.writeFile(second, false));
    EXPECT_EQ(readAll(first), readAll(second));  // every key came back as written

    EXPECT_EQ(b.getStartEye().x, 3500000.125);
    EXPECT_EQ(b.getMap2DMipmapping(), 1);
    EXPECT_FALSE(b.getMap2DShowState());
    EXPECT_EQ(b.getGridColor(), QColor::fromRgbF(0.25f, 0.5f, 0.75f));
    EXPECT_EQ(b.getHpGradientSpeed(), 7.5f);
    EXPECT_TRUE(b.getCloudPassword().isEmpty());  // never in the file; the tests have no keyring
    EXPECT_EQ(b.getLocrUser(), "läufer");
    EXPECT_EQ(b.getPhotoLayerCacheDir(), "/tmp/photos <&>");
    EXPECT_EQ(b.getMapLayers(), (std::vector<std::string>{"Relief", "Wege & Pfade"}));
    EXPECT_TRUE(b.isMapLayerUnchecked("Wege & Pfade"));

    // The numbers are written in the file's own form whatever the locale.
    const std::string text = readAll(first);
    EXPECT_NE(text.find("<START_ACTX>12.2500000000</START_ACTX>"), std::string::npos);
    EXPECT_NE(text.find("<GRIDCOLOR Red=\"0.2500\" Green=\"0.5000\" Blue=\"0.7500\"/>"), std::string::npos);
    EXPECT_NE(text.find("<MAPLAYER>2</MAPLAYER>"), std::string::npos);
    EXPECT_EQ(text.find("LOCRDATA2"), std::string::npos);  // an empty login is not written
    // The second argument of writeFile was false, which leaves the window section out;
    // WindowSectionAndDefaults covers the other case.
    EXPECT_EQ(text.find("WINDOW_SETTINGS"), std::string::npos);
}

// Some values are set before the read, so that the checks can tell a key that keeps its value in
// memory from one that is reset or taken from another key.
TEST(SettingsFile, MissingKeysTakeTheirWhenMissingValues) {
    ConfigManager s;
    s.setGridColor(QColor::fromRgbF(0, 1, 0));
    s.setMap2DShowState(false);
    s.setPathAlpha(0.25);
    ASSERT_TRUE(s.readFile(fixturePath("settings_partial.xml"), false));
    EXPECT_FALSE(s.isChanged());
    // A new object holds 45 here and 100 for the Z scale, as NeitherFileReadableGivesOneWarning
    // checks. Reading a file without these keys gives 0 for both, so a partial file does not fall
    // back to the initial values.
    EXPECT_EQ(s.getFieldOfView(), 0);  // not 45
    EXPECT_EQ(s.getScaleZ(), 0);
    EXPECT_EQ(s.getGridColor(), QColor::fromRgbF(0, 1, 0));  // no Blue: the whole colour stays
    EXPECT_FALSE(s.getMap2DShowState());
    EXPECT_EQ(s.getRoutingPathWidth(), 3.5);                                  // PATHWIDTH as just read
    EXPECT_EQ(s.getRoutingPathColor2(), QColor::fromRgbF(0, 0.5f, 1));        // PATHCOLOR2 as just read
    EXPECT_EQ(s.getRoutingPathColor3(), QColor::fromRgbF(1, 0, 1));           // PATHCOLOR3 kept, then copied
    EXPECT_EQ(s.getRoutingPathColor1(), QColor::fromRgbF(0.9f, 0.9f, 0.9f));  // its own
    // The 0.25 given to setPathAlpha before the read arrives here: the path's alpha stays and is
    // handed on to the routing path, as with the third colour.
    EXPECT_EQ(s.getRoutingPathAlpha(), 0.25);
    EXPECT_EQ(s.getStartPoi().x, 1.0);
    EXPECT_EQ(s.getStartUp().z, 1.0);
    EXPECT_FALSE(s.getShowTutorialOnStart());
    EXPECT_EQ(s.getTextureCache(), -1);
    EXPECT_EQ(s.getHpGradientSpeed(), 7.3f);
    EXPECT_EQ(s.getHpDescentSpeed(), 10.0f);
    EXPECT_EQ(s.getLanguage(), 1033);
    EXPECT_FALSE(s.getCheckUpdates());
    EXPECT_EQ(s.getMapLayers(), (std::vector<std::string>{"Relief", "Wege"}));

    // A second read does not double the list.
    ASSERT_TRUE(s.readFile(fixturePath("settings_partial.xml"), false));
    EXPECT_EQ(s.getMapLayers().size(), 2u);
}

// Reads the same file twice, once during a switch and once after it. Keys whose result differs
// between the two reads are the ones the switch protects.
TEST(SettingsFile, AProductSwitchKeepsScaleBarGridAndRegionBoundaries) {
    ConfigManager s;
    // Must come before the read: it marks the switch as running, and that state makes readFile
    // leave the three values as they are in memory.
    s.slotPreSwitchProduct();
    EXPECT_TRUE(s.isProductSwitchRunning());
    ASSERT_TRUE(s.readFile(fixturePath("settings_partial.xml"), false));
    EXPECT_EQ(s.getMap2DMassstab(), 0);
    EXPECT_EQ(s.getMap2DGrid(), 0);
    EXPECT_TRUE(s.getShowRegionBoundaries());
    EXPECT_FALSE(s.getCheckUpdates());  // everything else comes from the file
    // Ends the running switch. The second read then takes 1, 1 and false from the file where the
    // first one kept 0, 0 and true.
    s.slotSwitchProduct();
    ASSERT_TRUE(s.readFile(fixturePath("settings_partial.xml"), false));
    EXPECT_EQ(s.getMap2DMassstab(), 1);
    EXPECT_EQ(s.getMap2DGrid(), 1);
    EXPECT_FALSE(s.getShowRegionBoundaries());
}

TEST(SettingsFile, LoginsAreStoredEncipheredInAFileOnlyItsOwnerReads) {
    Workspace ws;
    const QString path = ws.path() + "/user.xml";
    ConfigManager a;
    a.setCloudEmail("wanderer@example.org");
    a.setCloudPassword("Geheim-ä");
    ASSERT_TRUE(a.writeFile(path, false));
    // The mask covers reading and writing by group and others; the result of the & must be empty.
    // Execute bits are not looked at.
    const QFile::Permissions others =
        QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther;
    EXPECT_EQ(QFile::permissions(path) & others, QFile::Permissions());
    EXPECT_TRUE(QFile::permissions(path) & QFile::ReadOwner);

    // The password belongs to the keyring (tests/app/keyring), never to the
    // file; the e-mail is kept enciphered.
    const std::string text = readAll(path);
    EXPECT_EQ(text.find("wanderer"), std::string::npos);
    EXPECT_EQ(text.find("CLOUDDATA2"), std::string::npos);
    XML_File f;
    ASSERT_TRUE(f.openForLoad(path, "Glidora-Config-File"));
    // The stored form has two lowercase hex digits for each byte: the address is 20 bytes long, so
    // 40 digits are expected.
    const QString hex = f.readString("CLOUDDATA1", QString());
    EXPECT_EQ(hex.size(),
              2 * QString("wanderer@example.org").toUtf8().size());  // the cipher keeps the length
    EXPECT_EQ(hex, hex.toLower());
    f.close();

    ConfigManager b;
    // Set before the read, because a login that is absent from the file has to survive readFile
    // unchanged.
    b.setLocrUser("im Speicher");
    ASSERT_TRUE(b.readFile(path, false));
    EXPECT_EQ(b.getCloudEmail(), "wanderer@example.org");
    EXPECT_EQ(b.getLocrUser(), "im Speicher");  // missing from the file: kept

    // The key is a setting: with another key the same value is stored
    // differently and the old file no longer gives the plain text.
    LocalSettings::setValue("Keys/BlobData", "00112233445566778899aabbccddeeff");
    // New objects are used after the key change, so nothing that a or b already deciphered can
    // influence the result.
    ConfigManager c;
    ASSERT_TRUE(c.readFile(path, false));
    EXPECT_NE(c.getCloudEmail(), "wanderer@example.org");
    c.setCloudEmail("wanderer@example.org");
    ASSERT_TRUE(c.writeFile(ws.path() + "/other.xml", false));
    XML_File g;
    ASSERT_TRUE(g.openForLoad(ws.path() + "/other.xml", "Glidora-Config-File"));
    EXPECT_NE(g.readString("CLOUDDATA1", QString()), hex);
    g.close();
    LocalSettings::setValue("Keys/BlobData", QVariant());

    // A malformed stored value leaves the login as it is.
    test::writeFile(ws.file("bad.xml"),
                    "<Root><GLOBAL_SETTINGS><CLOUDDATA1>zz1</CLOUDDATA1><CLOUDDATA2>zz1</CLOUDDATA2>"
                    "</GLOBAL_SETTINGS></Root>");
    ConfigManager d;
    d.setCloudEmail("kept@example.org");
    d.setCloudPassword("kept");
    // "zz1" is malformed in two ways: z is not a hex digit, and three characters do not make whole
    // bytes. The read as a whole still succeeds; only the two logins are skipped.
    ASSERT_TRUE(d.readFile(ws.path() + "/bad.xml", false));
    EXPECT_EQ(d.getCloudEmail(), "kept@example.org");
    EXPECT_EQ(d.getCloudPassword(), "kept");
}

TEST(SettingsStore, FirstStartCopiesTheDefault) {
    Workspace ws;
    CurrentProduct current(ws);
    ConfigManager s;
    QFile::copy(fixturePath("settings_partial.xml"), ws.path() + "/Defaults.xml");
    // Has to exist before load, since it records the message boxes; the empty list at the end
    // shows that a first start is silent.
    RecordingPrompt prompt;
    s.setFieldOfView(50);  // raises changed
    // Not even the folder exists yet, so load must create it as well as the file. This also guards
    // the test itself: with a user file present, the default would not be copied.
    ASSERT_FALSE(QFileInfo::exists(QFileInfo(s.userFilePath()).absolutePath()));
    ASSERT_TRUE(s.load(false));
    EXPECT_TRUE(s.userFilePath().startsWith(Product::getAppDataDir()));
    EXPECT_TRUE(s.userFilePath().endsWith("/User.xml"));
    EXPECT_EQ(readAll(s.userFilePath()), readAll(ws.path() + "/Defaults.xml"));
    EXPECT_EQ(QFile::permissions(s.userFilePath()) & (QFile::ReadGroup | QFile::ReadOther),
              QFile::Permissions());
    EXPECT_FALSE(s.isChanged());
    // The value 0 comes from reading the copied file, which has no such key; 50 would mean that
    // the value set above had survived, 45 that nothing was read.
    EXPECT_EQ(s.getFieldOfView(), 0);
    EXPECT_EQ(s.getLanguage(), 1033);
    EXPECT_TRUE(prompt.boxes().isEmpty());
}

TEST(SettingsStore, AnUnreadableUserFileIsKeptAsBrokenAndReplaced) {
    Workspace ws;
    CurrentProduct current(ws);
    ConfigManager s;
    QFile::copy(fixturePath("settings_partial.xml"), ws.path() + "/Defaults.xml");
    const QString user = s.userFilePath();
    // QFile::copy does not create missing folders, so the user folder must be made before the
    // broken file is put there.
    QDir().mkpath(QFileInfo(user).absolutePath());
    QFile::copy(fixturePath("settings_truncated.xml"), user);
    RecordingPrompt prompt;
    ASSERT_TRUE(s.load(false));
    EXPECT_TRUE(prompt.boxes().isEmpty());
    EXPECT_EQ(readAll(user), readAll(ws.path() + "/Defaults.xml"));
    EXPECT_EQ(readAll(user + ".broken"), readAll(fixturePath("settings_truncated.xml")));
    EXPECT_EQ(s.getLanguage(), 1033);

    // A second broken file does not replace the first one kept.
    QFile::remove(user);
    QFile::copy(fixturePath("settings_truncated.xml"), user);
    ASSERT_TRUE(s.load(false));
    EXPECT_TRUE(QFileInfo::exists(user + ".broken.1"));
}

// No Defaults.xml is written here, so after the broken user file the fallback fails too. One box
// for both failures is expected, not one per file.
TEST(SettingsStore, NeitherFileReadableGivesOneWarning) {
    Workspace ws;
    CurrentProduct current(ws);
    ConfigManager s;
    const QString user = s.userFilePath();
    QDir().mkpath(QFileInfo(user).absolutePath());
    QFile::copy(fixturePath("settings_truncated.xml"), user);
    RecordingPrompt prompt;
    EXPECT_FALSE(s.load(false));
    ASSERT_EQ(prompt.boxes().size(), 1);
    EXPECT_EQ(prompt.boxes()[0].kind, Prompt::Warning);
    EXPECT_EQ(prompt.boxes()[0].title, "Fehler");
    // The text carries a fixed file name, whereas this product's files are User.xml and
    // Defaults.xml. A failed write, in contrast, names its full target path.
    EXPECT_EQ(prompt.boxes()[0].text, "Glidora.xml konnte nicht geöffnet werden.");
    EXPECT_EQ(prompt.boxes()[0].buttons, QMessageBox::Ok);
    EXPECT_EQ(s.getFieldOfView(), 45);  // the initial values stay
    EXPECT_EQ(s.getScaleZ(), 100);
    EXPECT_TRUE(QFileInfo::exists(user + ".broken"));

    // Without a current product there is nothing to read.
    Product::setCurrent(nullptr);
    EXPECT_FALSE(s.load(false));
    // The prompt still holds the first box, so 2 means that the load without a product added
    // exactly one more.
    EXPECT_EQ(prompt.boxes().size(), 2);
}

TEST(SettingsStore, AFailedWriteWarnsAndKeepsTheOldFile) {
    Workspace ws;
    ConfigManager s;
    test::writeFile(ws.file("plain"), "not a folder");
    // The first target lies below "plain", which is a file and so cannot be a parent folder; the
    // second is itself an existing folder. Both fail for any user, including the superuser.
    QStringList targets = {ws.path() + "/plain/Glidora.xml", ws.mkdir("a folder")};
    const QString locked = ws.mkdir("locked");
    test::writeFile(ws.file("locked/Glidora.xml"), "old");
    if (geteuid() != 0) {  // the superuser writes into read-only folders
        // Just the folder becomes read-only; the old Glidora.xml in it keeps its own permissions.
        // The write is still expected to fail, so writeFile must not simply open the old file and
        // overwrite it in place.
        QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner);
        targets << locked + "/Glidora.xml";
    }
    for (const QString& target : targets) {
        // A new prompt for each target keeps the count at one box per failed write.
        RecordingPrompt prompt;
        // Raises the changed flag, which the failed write has to leave raised so that the settings
        // still count as unsaved.
        s.setFieldOfView(30);
        EXPECT_FALSE(s.writeFile(target, true)) << target.toStdString();
        ASSERT_EQ(prompt.boxes().size(), 1);
        EXPECT_EQ(prompt.boxes()[0].title, "Fehler");
        EXPECT_EQ(prompt.boxes()[0].text, target + " konnte nicht geöffnet werden.");
        EXPECT_TRUE(s.isChanged());
    }
    EXPECT_EQ(test::readFile(ws.file("locked/Glidora.xml")), "old");
    EXPECT_TRUE(QFileInfo(ws.path() + "/a folder").isDir());
    // Gives the write permission back; without it the file inside the folder could not be deleted.
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST(SettingsStore, AccessorsWithBehaviourOfTheirOwn) {
    Workspace ws;
    ConfigManager s;
    EXPECT_EQ(ConfigManager::getNumLanguages(), 0);  // no current product
    EXPECT_EQ(s.getLanguageIndex(), 0);
    EXPECT_TRUE(s.getProjectDir().isEmpty());

    CurrentProduct current(ws);
    EXPECT_EQ(ConfigManager::getNumLanguages(), 2);
    EXPECT_EQ(ConfigManager::getLanguageEntry(1)->id, 1033);
    EXPECT_EQ(ConfigManager::getLanguageEntry(2), nullptr);
    // Language 1049 is not among the two of the product (1031 and 1033), so the index is -1 and
    // the short name empty. Without a product the index was 0, so the two cases differ.
    s.setLanguage(1049);
    s.setChanged(false);
    EXPECT_EQ(s.getLanguageIndex(), -1);
    EXPECT_TRUE(s.getLanguageShortName().isEmpty());
    s.setLanguageIndex(1);
    EXPECT_EQ(s.getLanguage(), 1033);
    EXPECT_EQ(s.getLanguageShortName(), "en");
    // Index 5 is beyond the two languages and is ignored. Neither this call nor the valid one
    // before it raises the changed flag, which was lowered after setLanguage.
    s.setLanguageIndex(5);
    EXPECT_EQ(s.getLanguage(), 1033);
    EXPECT_FALSE(s.isChanged());

    EXPECT_EQ(s.getProjectDir(), Product::getDocumentsDir() + "Projekte/");
    s.setProjectDir("/home/w/Touren");
    EXPECT_EQ(s.getProjectDir(), "/home/w/Touren");
    // A null string drops the folder set before, and the getter goes back to the documents folder
    // plus the product's PROJECT_BASE.
    s.setProjectDir(QString());
    EXPECT_EQ(s.getProjectDir(), Product::getDocumentsDir() + "Projekte/");
    EXPECT_EQ(s.getImportDir(), Product::getDocumentsDir());
    EXPECT_TRUE(s.isChanged());

    s.setChanged(false);
    s.setMap2DMipmapping(0);  // the stored value
    EXPECT_TRUE(s.isChanged());
    EXPECT_FALSE(s.textureSettingsChanged2D());
    // The flag for 2D textures follows a real change of value, whereas the general changed flag
    // was already raised by storing the same value again.
    s.setMap2DTrilinear(1);
    EXPECT_TRUE(s.textureSettingsChanged2D());
    s.clearTextureSettingsChanged2D();

    s.setChanged(false);
    s.setAutoSaveConfig(false);
    s.setAutoSaveView(false);
    EXPECT_FALSE(s.isChanged());
    s.setAutoSaveView(true);
    EXPECT_TRUE(s.isChanged());

    s.setChanged(false);
    // The list behaves like a set: the second "Relief" is not added, removing the absent "Wege"
    // does nothing, and names are compared with their case. None of these calls raises the changed
    // flag.
    s.addUncheckedMapLayer("Relief");
    s.addUncheckedMapLayer("Relief");
    s.removeUncheckedMapLayer("Wege");
    EXPECT_EQ(s.getUncheckedMapLayers(), std::vector<std::string>{"Relief"});
    EXPECT_FALSE(s.isMapLayerUnchecked("relief"));
    s.removeUncheckedMapLayer("Relief");
    EXPECT_TRUE(s.getUncheckedMapLayers().empty());
    EXPECT_FALSE(s.isChanged());
}

TEST(SettingsStore, WindowSectionAndDefaults) {
    Workspace ws;
    CurrentProduct current(ws);
    QStringList read;
    // The hooks are static and apply to every ConfigManager. The reader holds a reference to the
    // local list, so the hooks must be taken out again before this test ends.
    ConfigManager::setWindowSettingsHooks(
        [&read](XML_File& section) {
            // The reader is called even if the file has no window section, and then gets an
            // invalid one; it has to check before reading from it.
            read << (section.isValid() ? section.readString("GPS", "none") : QStringLiteral("invalid"));
            return true;
        },
        [](XML_File& section) {
            for (const char* name : {"GPS", "SEARCH", "PDA", "PATHS"}) section.writeString(name, "x");
        });
    ConfigManager s;
    s.setVectorSettings("v1");
    s.setFieldOfView(70);
    ASSERT_TRUE(s.writeFile(ws.path() + "/Defaults.xml", true));
    // The user folder has a fresh name and does not exist yet, so it is made before save.
    QDir().mkpath(QFileInfo(s.userFilePath()).absolutePath());
    ASSERT_TRUE(s.save(false));  // the user file, without the window section
    EXPECT_EQ(readAll(s.userFilePath()).find("WINDOW_SETTINGS"), std::string::npos);

    ConfigManager t;
    ASSERT_TRUE(t.load(true));
    EXPECT_EQ(t.getVectorSettings(), "v1");
    EXPECT_EQ(t.getFieldOfView(), 45);  // the window part reads nothing else
    // With the defaults the rest of the file is read too: 70 comes from Defaults.xml, while
    // load(true) above left the initial 45.
    ASSERT_TRUE(t.loadDefaults(true));
    EXPECT_EQ(t.getFieldOfView(), 70);
    // One entry per read, in order: load(true) met the user file saved without the section,
    // loadDefaults(true) the file with it.
    EXPECT_EQ(read, QStringList({"invalid", "x"}));

    ConfigManager::setWindowSettingsHooks(nullptr, nullptr);
    ASSERT_TRUE(t.writeFile(ws.path() + "/empty.xml", true));
    XML_File f;
    ASSERT_TRUE(f.openForLoad(ws.path() + "/empty.xml", "Glidora-Config-File"));
    EXPECT_TRUE(f.getElement("WINDOW_SETTINGS").isValid());
    EXPECT_FALSE(f.getElement("GPS").isValid());
    f.close();
}

}  // namespace
