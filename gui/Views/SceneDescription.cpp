/*
 * Reads a scene description line by line, each line led by a keyword. Plain keywords go straight
 * into SceneSettings or the display, while lights and materials are collected in a block and
 * handed over by finishLight or finishMaterial at its end keyword. After that the block returns to
 * its defaults, so nothing leaks into the next one. The order of lines matters, since some
 * defaults are taken from settings read so far. SceneTargets holds what is filled besides the
 * settings; the display, sun light, camera list and terrain material in it may each be absent.
 */
#include "gui/Views/SceneDescription.h"

#include <QByteArray>
#include <QFile>

#include "UtilsLib/KeywordReader.h"
#include "render/DispManager.h"
#include "render/Light.h"
#include "render/Material.h"

namespace {

// The German messages contain umlauts, so the literals are read as UTF-8.
QString T(const char* text) { return QString::fromUtf8(text); }

// The values a light block collects until "LIGHTEND".
struct LightBlock {
    // "omni", "spot" or "directional"; makeLight treats whatever is not one of the last two as
    // omni.
    QString kind = QStringLiteral("omni");
    bool headlight = false;
    bool sun = false;
    P3D position{0.0, 0.0, 1.0};
    P3D direction{0.0, 0.0, -1.0};
    RGBAColor ambient{0.0f, 0.0f, 0.0f, 1.0f};
    RGBAColor diffuse{0.0f, 0.0f, 0.0f, 1.0f};
    RGBAColor specular{0.0f, 0.0f, 0.0f, 1.0f};
    float constantAttenuation = 1.0f;
    float linearAttenuation = 0.0f;
    float quadraticAttenuation = 0.0f;
    // In OpenGL a cutoff of 180 degrees means no cone: the light shines in all directions.
    float cutoff = 180.0f;
    float exponent = 0.0f;
};

// The values a material block collects until "ENDMATERIAL".
struct MaterialBlock {
    std::string name;
    // These colours equal OpenGL's own material defaults, so a block that names no colours looks
    // like an untouched material.
    RGBAColor ambient{0.2f, 0.2f, 0.2f, 1.0f};
    RGBAColor diffuse{0.8f, 0.8f, 0.8f, 1.0f};
    RGBAColor specular{0.0f, 0.0f, 0.0f, 1.0f};
    RGBAColor emissive{0.0f, 0.0f, 0.0f, 1.0f};
    float shininess = 0.0f;
    std::string texturePicture;
    int textureMode = 0;
    int asynchronous = 0;
    // A placeholder: readSceneFile replaces it with the scene's normalMode whenever it starts a
    // block.
    int displayMode = -1;
    int mipmapping = 1;
    std::string detailPicture;
};

// A name of the file, refused when it is longer than the format allows.
std::string nameParameter(KeywordReader& r, int maxLength) {
    const QString text = r.getString();
    // The limit counts the bytes of the encoded name, not its characters; in UTF-8 an "ü" takes
    // two.
    const QByteArray bytes = QFile::encodeName(text);
    if (bytes.size() > maxLength)
        r.fatalError(T("In Zeile ") + QString::number(r.getLineNr()) + T(":\nder Name '") + text.left(40) +
                     T("...' ist länger als ") + QString::number(maxLength) + T(" Zeichen."));
    return bytes.toStdString();
}

// Returns a new light that the caller owns. Cutoff and exponent reach spots alone; the direction
// reaches spots and directional lights.
Light* makeLight(const LightBlock& b) {
    Light* light = nullptr;
    if (b.kind == QLatin1String("spot")) {
        auto* spot = new GLSpotLight;
        spot->setSpotCutoff(b.cutoff);
        spot->setSpotExponent(b.exponent);
        spot->setSpotDirection(float(b.direction.x), float(b.direction.y), float(b.direction.z));
        light = spot;
    } else if (b.kind == QLatin1String("directional")) {
        auto* directional = new GLDirectionalLight;
        directional->setDirection(float(b.direction.x), float(b.direction.y), float(b.direction.z));
        light = directional;
    } else {
        light = new GLOmniLight;
    }
    light->followsEye = b.headlight;
    light->ambient = b.ambient;
    light->diffuse = b.diffuse;
    light->specular = b.specular;
    light->constantAttenuation = b.constantAttenuation;
    light->linearAttenuation = b.linearAttenuation;
    light->quadraticAttenuation = b.quadraticAttenuation;
    light->position[0] = float(b.position.x);
    light->position[1] = float(b.position.y);
    light->position[2] = float(b.position.z);
    // In OpenGL a fourth coordinate of 1 marks a position, 0 a direction.
    light->position[3] = 1.0f;
    return light;
}

void finishLight(const LightBlock& b, SceneTargets& t) {
    // Owned here until it is clear who takes it, so the early returns below delete the light.
    std::unique_ptr<Light> light(makeLight(b));
    if (!t.display) return;
    if (b.sun) {
        // The display does not own its sun light; the caller does. Without
        // an owner the light is dropped.
        if (!t.sunLight) return;
        // The assignment further down destroys the caller's previous sun light. If the display
        // still uses that one, its headlight is reset first, so that no pointer to a deleted light
        // remains.
        if (t.display->sunLight() == t.sunLight->get()) {
            t.display->headlight = nullptr;
            t.display->useHeadlight = false;
        }
        // Before the move: the display must know the new light before the old one is deleted.
        t.display->setSunLight(light.get());
        *t.sunLight = std::move(light);
    } else {
        // release() gives the light up to the display.
        t.display->addLight(light.release());
    }
    // The first light that is really installed turns lighting on; a dropped one does not get here.
    t.display->lightingOn = true;
}

// Writes a finished block into the shared material registry and describes it in a record for the
// terrain. Blocks with the same name meet in one registry entry, so the later one overwrites the
// earlier.
void finishMaterial(const MaterialBlock& b, const SceneSettings& s, SceneTargets& t) {
    SceneMaterialRecord record;
    record.name = b.name;
    record.renderMode = RenderMode(-1);
    record.renderMode.setPreset(b.displayMode);
    MaterialManager& registry = MaterialManager::instance();
    record.handle = registry.findOrCreate(b.name);
    // Without a material behind the handle the record is still filled and handed out, but without
    // a texture.
    if (Material* m = registry.get(record.handle)) {
        registry.setAmbient(record.handle, b.ambient.r, b.ambient.g, b.ambient.b, b.ambient.a);
        registry.setDiffuse(record.handle, b.diffuse.r, b.diffuse.g, b.diffuse.b, b.diffuse.a);
        registry.setSpecular(record.handle, b.specular.r, b.specular.g, b.specular.b, b.specular.a);
        registry.setEmissive(record.handle, b.emissive.r, b.emissive.g, b.emissive.b, b.emissive.a);
        m->shininess = b.shininess;
        m->textureMode = b.textureMode;
        if (!b.texturePicture.empty()) {
            record.texturePath = scenePath(t.dataFolder, b.texturePicture);
            m->setTextureFileName(record.texturePath.c_str());
            auto desc = std::make_unique<TextureDesc>();
            desc->set(record.texturePath.c_str(), 1, 255, 0, b.mipmapping != 0, 0);
            desc->lowResMipmapping = b.asynchronous != 0 ? 1 : 0;
            m->setTextureDesc(std::move(desc));
            m->hasTexture = true;
            record.textured = true;
        } else {
            // The entry may come from an earlier block of that name, so an old texture has to be
            // removed explicitly.
            m->textureFileName.clear();
            m->hasTexture = false;
        }
    }
    record.mipmapped = b.mipmapping != 0;
    // The border is a setting of the scene, taken as it stands at ENDMATERIAL; a TEXTURE_BORDER
    // line further down does not reach this material.
    record.border = s.textureBorder != 0;
    record.asynchronous = b.asynchronous != 0;
    // Each material replaces the record, so the last one in the file remains.
    if (t.terrainMaterial) *t.terrainMaterial = record;
}

}  // namespace

// Joins folder and name with exactly one separator between them: "data" and "a.cam" give
// "data/a.cam", and so does "data/". An empty folder returns the name alone.
std::string scenePath(const QString& folder, const std::string& name) {
    if (folder.isEmpty()) return name;
    std::string prefix = QFile::encodeName(folder).toStdString();
    if (prefix.back() != '/' && prefix.back() != '\\') prefix += '/';
    return prefix + name;
}

// Settings whose keyword does not occur keep the value the caller put in, and a repeated keyword
// overwrites the earlier value.
void readSceneFile(const char* fileName, SceneSettings& s, SceneTargets& t) {
    KeywordReader r(fileName);
    LightBlock light;
    MaterialBlock material;
    // The file's MIPMAPPING as it stands now is the block default of
    // MIPMAPPING_FOR_THIS_TEXTURE for the whole reading.
    const int mipmappingDefault = s.mipmapping;
    material.displayMode = s.normalMode;
    material.mipmapping = mipmappingDefault;
    bool firstMaterialName = true;

    while (r.nextLine()) {
        // Tests the keyword of the current line. The tests are separate ifs, not an else chain, so
        // a new keyword can be added anywhere as long as it differs from the others.
        auto is = [&r](const char* word) { return r.isKeyword(QLatin1String(word)); };
        // Height model and cameras.
        if (is("QTHFMODEL")) s.heightModel = nameParameter(r, kSceneNameMax);
        if (is("CAMERAS")) s.cameraFile = nameParameter(r, kSceneNameMax);
        if (is("SCALEZ")) s.scaleZ = r.getFloat();
        if (is("VERTICAL")) s.projectionMode = 0;
        if (is("ARBITRARY_DIRECTION")) s.projectionMode = 1;
        if (is("OVERLOOKCAM")) {
            s.overviewCameraFile = nameParameter(r, kSceneNameMax);
            // Read at once, so the data folder must be set before the call.
            PointerArray list = readCameraList(scenePath(t.dataFolder, s.overviewCameraFile).c_str());
            if (t.overviewCameras) {
                t.overviewCameras->clear();
                for (int i = 0; i < list.count; ++i)
                    t.overviewCameras->push_back(*static_cast<Camera*>(list.get(i)));
            }
            // The list's cameras have been copied by value above, so it can be freed here, whether
            // or not anybody wanted them.
            deleteCameraList(list);
        }
        // Sky and fog.
        if (is("BACKGROUND")) s.background = true;
        if (is("NORTH")) s.north = r.getColor();
        if (is("SOUTH")) s.south = r.getColor();
        // A float: a fractional horizon is a valid value, a whole number reads the same.
        if (is("HORIZON")) s.horizon = r.getFloat();
        // Can switch fog on but not off: "FOG" with a false value leaves the setting as it was.
        if (is("FOG") && r.getBool()) s.fog = true;
        if (is("FOGMODE")) {
            // Upper and lower case are equal here, and an unknown mode keeps the previous one.
            const QString mode = r.getString().toUpper();
            if (mode == QLatin1String("GL_LINEAR"))
                s.fogMode = kFogLinear;
            else if (mode == QLatin1String("GL_EXP"))
                s.fogMode = kFogExp;
            else if (mode == QLatin1String("GL_EXP2"))
                s.fogMode = kFogExp2;
        }
        if (is("FOGDENSITY")) s.fogDensity = r.getFloat();
        if (is("FOGSTART")) s.fogStart = r.getFloat();
        if (is("FOGEND")) s.fogEnd = r.getFloat();
        if (is("FOGCOLOR")) s.fogColour = r.getColorVar();
        // Rendering switches.
        if (is("NORMALMODE")) s.normalMode = r.getInt();
        if (is("MIPMAPPING")) s.mipmapping = r.getInt();
        if (is("TEXTURE_BORDER")) s.textureBorder = r.getInt();
        if (is("BACKFACE_REMOVAL")) s.backfaceRemoval = r.getInt();
        if (is("DOUBLEBUFFER")) s.doubleBuffer = r.getBool();
        if (is("STEREO")) s.stereo = r.getInt();
        if (is("STEREO_DIST_TO_ZERO_PARALLAX")) s.stereoZeroParallax = r.getFloat();
        if (is("STEREO_EYE_DIST")) s.stereoEyeDistance = r.getFloat();
        // Accepted and kept.
        if (is("PARAMMRMODEL")) s.parameterModel = nameParameter(r, kSceneNameMax);
        if (is("OVERLOOKMODE")) s.overlookMode = r.getInt();
        if (is("OVERLOOK_ONLY")) s.overlookOnly = true;
        if (is("OVERLOOK_RADIUS")) s.overlookRadius = r.getFloat();
        if (is("SIZEX")) s.sizeX = r.getInt();
        if (is("SIZEY")) s.sizeY = r.getInt();
        if (is("FIXED_EPS")) s.fixedEps = r.getFloat();
        if (is("EPS_FACTOR")) s.epsFactor = r.getFloat();
        if (is("MAX_IDLE_COUNTER")) s.maxIdleCounter = r.getInt();
        if (is("CALC_NORMALS")) s.calcNormals = r.getBool();
        if (is("CONTROL_STEP")) s.controlStep = r.getBool();
        if (is("BORDER_OFFSET")) s.borderOffset = r.getFloat();
        if (is("SURVEY_EPSILON")) s.surveyEpsilon = r.getFloat();
        if (is("SURVEY_RADIUS")) s.surveyRadius = r.getFloat();
        if (is("USE_LR")) s.useLR = r.getInt();
        // The reverse of FOG: a false value switches off, a true one changes nothing. DIRECTRENDER
        // works alike.
        if (is("RGB") && !r.getBool()) s.rgb = false;
        if (is("DIRECTRENDER") && !r.getBool()) s.directRender = false;

        // Light model of the display.
        if (is("AMBIENTMODEL")) {
            // The parameter is read with or without a display; the same holds for the three
            // switches that follow.
            const RGBAColor c = r.getColor();
            if (t.display) t.display->setAmbientLight(c);
        }
        if (is("LOCALVIEWERMODEL")) {
            const bool on = r.getBool();
            if (t.display) t.display->setLocalViewer(on);
        }
        if (is("TWOSIDEMODEL")) {
            const bool on = r.getBool();
            if (t.display) t.display->setTwoSidedLighting(on);
        }
        if (is("COLORCONTROLMODEL")) {
            const bool on = r.getBool();
            if (t.display) t.display->setSeparateSpecular(on);
        }

        // Light block.
        if (is("LIGHT")) {
            // Compared exactly: "Spot" or "omni # x" keep the kind.
            const QString kind = r.getString();
            if (kind == QLatin1String("omni") || kind == QLatin1String("spot") ||
                kind == QLatin1String("directional"))
                light.kind = kind;
        }
        if (is("HEADLIGHT")) light.headlight = r.getBool();
        if (is("SUNLIGHT")) light.sun = r.getBool();
        if (is("LIGHTPOSITION")) light.position = r.getP3D();
        if (is("LIGHTDIRECTION")) light.direction = r.getP3D();
        if (is("AMBIENTLIGHT")) light.ambient = r.getColor();
        if (is("DIFFUSELIGHT")) light.diffuse = r.getColor();
        if (is("SPECULARLIGHT")) light.specular = r.getColor();
        if (is("CONSTANTATTENUATION")) light.constantAttenuation = r.getFloat();
        if (is("LINEARATTENUATION")) light.linearAttenuation = r.getFloat();
        if (is("QUADRATICATTENUATION")) light.quadraticAttenuation = r.getFloat();
        // Spot values count only after the line that makes the light a spot.
        if (is("LIGHTCUTOFF")) {
            const float v = r.getFloat();
            if (light.kind == QLatin1String("spot")) light.cutoff = v;
        }
        if (is("LIGHTEXPONENT")) {
            const float v = r.getFloat();
            if (light.kind == QLatin1String("spot")) light.exponent = v;
        }
        // Closes the block. LIGHT itself resets nothing, so values given ahead of it in the same
        // block count too. A block still open at the end of the file produces no light.
        if (is("LIGHTEND")) {
            finishLight(light, t);
            light = LightBlock();
        }

        // Material block.
        if (is("MATERIALNAME")) {
            material.name = nameParameter(r, kSceneNameMax);
            // The first block was set up before any line was read, so a NORMALMODE above it is
            // picked up here. A MESHDISPLAYMODE therefore has to follow the first MATERIALNAME;
            // later blocks get their default at ENDMATERIAL.
            if (firstMaterialName) material.displayMode = s.normalMode;
            firstMaterialName = false;
        }
        if (is("AMBIENT")) material.ambient = r.getRGBAColor();
        if (is("DIFFUSE")) material.diffuse = r.getRGBAColor();
        if (is("SPECULAR")) material.specular = r.getRGBAColor();
        if (is("EMISSIVE")) material.emissive = r.getRGBAColor();
        if (is("SHININESS")) material.shininess = r.getFloat();
        if (is("TEXTUREPIC")) {
            material.texturePicture = nameParameter(r, kSceneNameMax);
            // A name within its own limit can still be too long once the data folder stands before
            // it, so the joined path is checked as well.
            if (int(scenePath(t.dataFolder, material.texturePicture).size()) > kScenePathMax)
                r.fatalError(T("In Zeile ") + QString::number(r.getLineNr()) +
                             T(":\nder Pfad des Bildes ist länger als ") + QString::number(kScenePathMax) +
                             T(" Zeichen."));
        }
        if (is("TEXTUREMODE")) {
            const QString mode = r.getString();
            // Unlike FOGMODE this compares exactly, and an unknown word sets 0 instead of keeping
            // the earlier mode.
            material.textureMode = mode == QLatin1String("MODULATE") ? 1
                                   : mode == QLatin1String("BLEND")  ? 2
                                                                     : 0;
        }
        if (is("TEXTUREASYNCH")) material.asynchronous = r.getInt();
        if (is("MESHDISPLAYMODE")) material.displayMode = r.getInt();
        if (is("MIPMAPPING_FOR_THIS_TEXTURE")) material.mipmapping = r.getInt();
        if (is("DETAILPIC")) {
            // A file name and a number; only the name is kept.
            const QString text = r.getString();
            // Cuts at the first blank: "detail.png 4" keeps "detail.png". A file name containing a
            // blank would be cut there too.
            const QByteArray name = QFile::encodeName(text.section(QLatin1Char(' '), 0, 0));
            if (name.size() > kSceneNameMax)
                r.fatalError(T("In Zeile ") + QString::number(r.getLineNr()) +
                             T(":\nder Name des Detailbildes ist länger als ") +
                             QString::number(kSceneNameMax) + T(" Zeichen."));
            material.detailPicture = name.toStdString();
        }
        if (is("ENDMATERIAL")) {
            finishMaterial(material, s, t);
            material = MaterialBlock();
            // MaterialBlock's own defaults do not know the scene, so both values are set again:
            // the display mode from the current normalMode, mipmapping from the value saved before
            // the first line.
            material.displayMode = s.normalMode;
            material.mipmapping = mipmappingDefault;
        }
    }
}
