// The scene description of a 3D data set, read without a GL context: the
// keyword rules, the light and material blocks, what a second reading keeps,
// and the errors (a throwing KeywordReader handler stands in for the end of
// the program; one test runs the real exit in a child process).

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <string>

#include "UtilsLib/KeywordReader.h"
#include "gui/Views/SceneDescription.h"
#include "render/DispOpenGL.h"
#include "render/Light.h"
#include "render/Material.h"
#include "tests/support/KexCapture.h"
#include "tests/support/TestData.h"

namespace {

// Errors of the file become exceptions for the test's lifetime.
class ThrowingReader {
public:
    ThrowingReader() {
        KeywordReader::setFatalErrorHandler([](const QString& text) { throw KeywordReaderError(text); });
    }
    ~ThrowingReader() { KeywordReader::setFatalErrorHandler(nullptr); }
};

// One reading into a display of its own.
struct Reading {
    SceneSettings settings;
    SceneMaterialRecord material;
    std::unique_ptr<Light> sun;
    std::vector<Camera> overview;
    DispOpenGL display;
    QString folder;

    ~Reading() { display.removeLights(); }

    void readFile(const std::string& path) {
        SceneTargets t;
        t.display = &display;
        t.dataFolder = folder;
        t.terrainMaterial = &material;
        t.sunLight = &sun;
        t.overviewCameras = &overview;
        readSceneFile(path.c_str(), settings, t);
    }
    void read(const std::string& text) {
        QTemporaryDir dir;
        const std::string path = dir.filePath("scene.cfg").toStdString();
        test::writeFile(path, text);
        readFile(path);
    }
    const Light* light(int i) const {
        return i < int(display.lights.size()) ? display.lights[std::size_t(i)] : nullptr;
    }
};

std::string fixture(const char* name) { return test::dataPath(std::string("scene3d/") + name); }

TEST(SceneDescription, DefaultsOfAFirstReading) {
    const SceneSettings s;
    EXPECT_EQ(s.scaleZ, 1.0f);
    EXPECT_FALSE(s.background);
    EXPECT_FLOAT_EQ(s.horizon, 0.8f);
    EXPECT_EQ(s.fogMode, 0x2601u);  // GL_LINEAR
    EXPECT_EQ(s.normalMode, -1);
    EXPECT_EQ(s.mipmapping, 1);
    EXPECT_EQ(s.backfaceRemoval, 1);
    EXPECT_FLOAT_EQ(s.stereoEyeDistance, 0.06f);
    EXPECT_FLOAT_EQ(s.north.r, 0.4f);
    EXPECT_FLOAT_EQ(s.south.b, 1.0f);
}

// Keywords are compared without regard to case; the words after LIGHT and
// TEXTUREMODE exactly; FOGMODE's word after upper-casing.
TEST(SceneDescription, CaseRulesOfKeywordsAndWords) {
    ThrowingReader errors;
    struct Case {
        const char* text;
        std::function<void(const Reading&)> check;
    } cases[] = {
        {"fogmode gl_exp\n", [](const Reading& r) { EXPECT_EQ(r.settings.fogMode, 0x0800u); }},
        {"FOGMODE Gl_Exp2\n", [](const Reading& r) { EXPECT_EQ(r.settings.fogMode, 0x0801u); }},
        {"FOGMODE GL_EXP\nFOGMODE GL_NEBEL\n",
         [](const Reading& r) { EXPECT_EQ(r.settings.fogMode, 0x0800u); }},
        {"MATERIALNAME case-a\nTEXTUREMODE modulate\nENDMATERIAL\n",
         [](const Reading& r) {
             EXPECT_EQ(MaterialManager::instance().get(r.material.handle)->textureMode, 0);
         }},
        {"MATERIALNAME case-b\nTEXTUREMODE MODULATE\nENDMATERIAL\n",
         [](const Reading& r) {
             EXPECT_EQ(MaterialManager::instance().get(r.material.handle)->textureMode, 1);
         }},
        {"MATERIALNAME case-c\ntexturemode BLEND\nENDMATERIAL\n",
         [](const Reading& r) {
             EXPECT_EQ(MaterialManager::instance().get(r.material.handle)->textureMode, 2);
         }},
        {"LIGHT Spot\nLIGHTEND\n",
         [](const Reading& r) {
             ASSERT_NE(r.light(0), nullptr);
             EXPECT_EQ(r.light(0)->lightType, Light::Omni);
         }},
        {"light spot\nlightend\nLIGHT directional\nLIGHTDIRECTION 1 0 0\nLIGHTEND\n",
         [](const Reading& r) {
             ASSERT_NE(r.light(1), nullptr);
             EXPECT_EQ(r.light(0)->lightType, Light::Spot);
             EXPECT_EQ(r.light(1)->lightType, Light::Directional);
             EXPECT_EQ(static_cast<const DirectionalLight*>(r.light(1))->direction()[0], 1.0f);
             EXPECT_EQ(static_cast<const DirectionalLight*>(r.light(1))->direction()[3], 0.0f);
         }},
        // White space before "#" is stripped, so the line is a comment; a
        // "#" after a keyword belongs to the parameters.
        {"   # SCALEZ 7\nMATERIALNAME Hof # Nord\nENDMATERIAL\n",
         [](const Reading& r) {
             EXPECT_EQ(r.settings.scaleZ, 1.0f);
             EXPECT_EQ(r.material.name, "Hof # Nord");
         }},
        {"UNBEKANNT 1 2 3\nVERTICALX\nSCALEZ 3\n",
         [](const Reading& r) { EXPECT_EQ(r.settings.scaleZ, 3.0f); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Reading r;
        ASSERT_NO_THROW(r.read(c.text));
        c.check(r);
    }
}

TEST(SceneDescription, LowerCaseFixtureReadsLikeUpperCase) {
    ThrowingReader errors;
    Reading r;
    ASSERT_NO_THROW(r.readFile(fixture("lower_case.cfg")));
    EXPECT_EQ(r.settings.heightModel, "Hoehe/gelaende.qthf");
    EXPECT_EQ(r.settings.scaleZ, 2.5f);
    EXPECT_TRUE(r.settings.background);
    EXPECT_FLOAT_EQ(r.settings.north.g, 0.2f);
    EXPECT_EQ(r.settings.fogMode, 0x0800u);
    EXPECT_EQ(r.settings.normalMode, 12);
    ASSERT_EQ(r.display.lights.size(), 1u);
    EXPECT_EQ(static_cast<const SpotLight*>(r.light(0))->spotCutoff(), 45.0f);
    EXPECT_EQ(r.material.name, "Kleinbuchstaben # kein Kommentar");
    EXPECT_EQ(MaterialManager::instance().get(r.material.handle)->textureMode, 0);
}

// Spot values count only after the line that names the spot.
TEST(SceneDescription, SpotValuesFollowTheLightLine) {
    ThrowingReader errors;
    Reading r;
    r.read(
        "LIGHTCUTOFF 30\nLIGHTEXPONENT 4\nLIGHT spot\nLIGHTEND\n"
        "LIGHT spot\nLIGHTCUTOFF 30\nLIGHTEXPONENT 4\nLIGHTDIRECTION 0 1 -1\nLIGHTEND\n");
    ASSERT_EQ(r.display.lights.size(), 2u);
    const auto* before = static_cast<const SpotLight*>(r.light(0));
    const auto* after = static_cast<const SpotLight*>(r.light(1));
    EXPECT_EQ(before->spotCutoff(), 180.0f);
    EXPECT_EQ(before->spotExponent(), 0.0f);
    EXPECT_EQ(after->spotCutoff(), 30.0f);
    EXPECT_EQ(after->spotExponent(), 4.0f);
    EXPECT_EQ(after->spotDirection()[1], 1.0f);
}

TEST(SceneDescription, LightBlocksAndTheSunLight) {
    ThrowingReader errors;
    Reading r;
    r.read(
        "LIGHT omni\nSUNLIGHT 1\nLIGHTPOSITION 1 2 3\nDIFFUSELIGHT 0.5 0.6 0.7\nLIGHTEND\n"
        "HEADLIGHT 1\nCONSTANTATTENUATION 2\nLINEARATTENUATION 0.5\nQUADRATICATTENUATION 0.25\nLIGHTEND\n"
        "LIGHTEND\n");
    // The sun is the display's first light, owned by the reader's caller.
    ASSERT_NE(r.sun, nullptr);
    EXPECT_EQ(r.display.sunLight(), r.sun.get());
    EXPECT_EQ(r.sun->position[2], 3.0f);
    EXPECT_EQ(r.sun->position[3], 1.0f);
    EXPECT_FLOAT_EQ(r.sun->diffuse.b, 0.7f);
    ASSERT_EQ(r.display.lights.size(), 2u);
    // The block starts from its defaults after each LIGHTEND.
    EXPECT_TRUE(r.light(0)->followsEye);
    EXPECT_EQ(r.light(0)->constantAttenuation, 2.0f);
    EXPECT_EQ(r.light(0)->quadraticAttenuation, 0.25f);
    EXPECT_EQ(r.light(0)->position[2], 1.0f);
    EXPECT_FALSE(r.light(1)->followsEye);
    EXPECT_EQ(r.light(1)->linearAttenuation, 0.0f);
    EXPECT_EQ(r.light(1)->diffuse.r, 0.0f);
    EXPECT_TRUE(r.display.lightingOn);
}

TEST(SceneDescription, FogStaysOnOnceSwitchedOn) {
    ThrowingReader errors;
    Reading r;
    r.read("FOG 1\nFOG 0\nFOGCOLOR 0.5 0.5 0.5\n");
    EXPECT_TRUE(r.settings.fog);
    EXPECT_EQ(r.settings.fogColour.a, 1.0f);
    r.read("FOGCOLOR 0.1 0.2 0.3 0.4\n");
    EXPECT_TRUE(r.settings.fog);
    EXPECT_FLOAT_EQ(r.settings.fogColour.a, 0.4f);
}

// Both materials are registered by name; the terrain takes the last one.
// The picture gets the data-set folder; MESHDISPLAYMODE defaults to the
// NORMALMODE in force when the block was last reset.
TEST(SceneDescription, SecondMaterialIsTheTerrains) {
    ThrowingReader errors;
    Reading r;
    r.folder = QStringLiteral("/daten/szene");
    r.read(
        "NORMALMODE 11\nMATERIALNAME Wiese-1\nDIFFUSE 0.1 0.2 0.3 1\nSHININESS 5\nENDMATERIAL\n"
        "NORMALMODE 13\nMATERIALNAME Karte-1\nTEXTUREPIC karte.qtf\nTEXTUREMODE BLEND\nTEXTUREASYNCH 1\n"
        "MIPMAPPING_FOR_THIS_TEXTURE 0\nENDMATERIAL\n");
    MaterialManager& registry = MaterialManager::instance();
    const std::uint32_t first = registry.findOrCreate("Wiese-1");
    float diffuse[4];
    ASSERT_TRUE(registry.getDiffuse(first, diffuse));
    EXPECT_FLOAT_EQ(diffuse[2], 0.3f);
    EXPECT_EQ(registry.getShininess(first), 5.0f);
    EXPECT_FALSE(registry.hasTexture(first));

    EXPECT_EQ(r.material.name, "Karte-1");
    EXPECT_EQ(r.material.handle, registry.findOrCreate("KARTE-1"));
    EXPECT_TRUE(r.material.textured);
    EXPECT_EQ(r.material.texturePath, "/daten/szene/karte.qtf");
    EXPECT_FALSE(r.material.mipmapped);
    EXPECT_TRUE(r.material.asynchronous);
    EXPECT_EQ(std::string(registry.getTextureName(r.material.handle)), "/daten/szene/karte.qtf");
    EXPECT_EQ(registry.get(r.material.handle)->textureMode, 2);
    // The block's display mode was reset at the first ENDMATERIAL, when
    // NORMALMODE was still 11; the later NORMALMODE 13 does not reach it.
    EXPECT_EQ(r.material.renderMode.code, 11);
}

TEST(SceneDescription, FileNamesAndTheDataSetFolder) {
    ThrowingReader errors;
    EXPECT_EQ(scenePath(QString(), "Scene/demo.qthf"), "Scene/demo.qthf");
    EXPECT_EQ(scenePath(QStringLiteral("/opt/demo/"), "Scene/demo.qthf"), "/opt/demo/Scene/demo.qthf");
    EXPECT_EQ(scenePath(QStringLiteral("/opt/demo"), "demo.qthf"), "/opt/demo/demo.qthf");
    Reading r;
    r.read(
        "QTHFMODEL  Scene/demo.qthf \nCAMERAS Scene/demo.cam\nMATERIALNAME Ohne-Ordner\nTEXTUREPIC a b.png\n"
        "ENDMATERIAL\n");
    EXPECT_EQ(r.settings.heightModel, "Scene/demo.qthf");
    EXPECT_EQ(r.settings.cameraFile, "Scene/demo.cam");
    EXPECT_EQ(r.material.texturePath, "a b.png");
}

// OVERLOOKCAM reads its list at once, below the data-set folder; a missing
// file leaves the list empty and the reading goes on.
TEST(SceneDescription, OverviewCamerasAreReadAtOnce) {
    ThrowingReader errors;
    QTemporaryDir dir;
    Camera first(P3D(1, 2, 3), P3D(1, 3, 3), V3D(0, 0, 1), 45, 45, 640, 480);
    Camera second(P3D(4, 5, 6), P3D(4, 6, 6), V3D(0, 0, 1), 45, 45, 640, 480);
    PointerArray list;
    list.append(&first);
    list.append(&second);
    ASSERT_TRUE(writeCameraList(list, dir.filePath("uebersicht.cam").toLocal8Bit().constData()));
    Reading r;
    r.folder = dir.path();
    r.read("OVERLOOKCAM uebersicht.cam\n");
    ASSERT_EQ(r.overview.size(), 2u);
    EXPECT_EQ(r.overview[0].EyePos, P3D(1, 2, 3));
    test::KexCapture reports;
    r.read("OVERLOOKCAM fehlt.cam\nSCALEZ 4\n");
    EXPECT_TRUE(r.overview.empty());
    EXPECT_EQ(reports.count(), 1u);
    EXPECT_EQ(r.settings.scaleZ, 4.0f);
}

// A later reading keeps the settings of the one before; only the blocks
// start again from their defaults.
TEST(SceneDescription, SecondReadingKeepsTheSky) {
    ThrowingReader errors;
    Reading r;
    r.read("BACKGROUND\nNORTH 0.1 0.1 0.1\nSCALEZ 2\nLIGHTCUTOFF 20\nLIGHT spot\n");
    r.read("SOUTH 0.9 0.9 0.9\nLIGHTEND\n");
    EXPECT_TRUE(r.settings.background);
    EXPECT_FLOAT_EQ(r.settings.north.r, 0.1f);
    EXPECT_FLOAT_EQ(r.settings.south.r, 0.9f);
    EXPECT_EQ(r.settings.scaleZ, 2.0f);
    ASSERT_EQ(r.display.lights.size(), 1u);
    EXPECT_EQ(r.light(0)->lightType, Light::Omni);
}

// The horizon is a float: a fractional value reads, a whole number the same.
TEST(SceneDescription, HorizonReadsAsFloat) {
    ThrowingReader errors;
    Reading r;
    ASSERT_NO_THROW(r.readFile(fixture("horizon_fraction.cfg")));
    EXPECT_FLOAT_EQ(r.settings.horizon, 0.35f);
    r.read("HORIZON 1\n");
    EXPECT_EQ(r.settings.horizon, 1.0f);
}

TEST(SceneDescription, ErrorsOfTheFile) {
    ThrowingReader errors;
    struct Case {
        std::string file;
        const char* message;
    } cases[] = {
        {"/nicht/da/szene.cfg", "Datei /nicht/da/szene.cfg konnte nicht geöffnet werden!"},
        {fixture("long_names.cfg"), "ist länger als 198 Zeichen"},
        {fixture("long_texture_path.cfg"), "ist länger als 258 Zeichen"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Reading r;
        r.folder = QStringLiteral("/daten/") + QString(70, QLatin1Char('o'));
        try {
            r.readFile(c.file);
            ADD_FAILURE() << "no error";
        } catch (const KeywordReaderError& e) {
            EXPECT_TRUE(e.text().contains(QString::fromUtf8(c.message))) << e.text().toStdString();
        }
    }
    // A parameter that is not of its kind, with line and keyword.
    Reading r;
    try {
        r.read("SCALEZ 1\nHORIZON hoch\n");
        ADD_FAILURE() << "no error";
    } catch (const KeywordReaderError& e) {
        EXPECT_TRUE(e.text().contains("In Zeile 2")) << e.text().toStdString();
        EXPECT_TRUE(e.text().contains("HORIZON")) << e.text().toStdString();
    }
}

// Without a handler the reader ends the program with exit code -1.
TEST(SceneDescriptionDeathTest, MissingFileEndsTheProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            SceneSettings s;
            SceneTargets t;
            readSceneFile("/nicht/da/szene.cfg", s, t);
        },
        ::testing::ExitedWithCode(255), "konnte nicht ge");
}

}  // namespace
