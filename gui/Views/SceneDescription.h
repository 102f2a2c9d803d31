#pragma once
// The scene description of a 3D data set: a keyword text file (read with
// KeywordReader) that names the height model and the start cameras and sets
// the sky, the fog, the lights, the terrain material and the rendering
// switches of the 3D view.
//
//   SceneSettings settings;                 // the defaults of a first reading
//   SceneTargets targets;
//   targets.display = display;              // lights and light model
//   targets.dataFolder = folder;            // prefix of QTHFMODEL / TEXTUREPIC
//   targets.terrainMaterial = &material;    // the last material block
//   targets.sunLight = &sun;                // owned by the caller
//   readSceneFile("Scene/demo.cfg", settings, targets);
//
// Settings outside the light and material blocks keep the values of the
// previous reading; the blocks start from their defaults at every reading.
// Errors in the file go to KeywordReader's fatal-error handler.

#include <QString>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "geometry/core/RGBAColor.h"
#include "render/Camera.h"
#include "render/RenderMode.h"

class DispManager;
class Light;

// OpenGL fog modes (GL_LINEAR, GL_EXP, GL_EXP2).
inline constexpr unsigned int kFogLinear = 0x2601;
inline constexpr unsigned int kFogExp = 0x0800;
inline constexpr unsigned int kFogExp2 = 0x0801;

// The longest texts of file names and material names, and of a texture path
// with its folder; longer texts are refused as errors of the file.
inline constexpr int kSceneNameMax = 198;
inline constexpr int kScenePathMax = 258;

struct SceneSettings {
    // Height model and cameras.
    std::string heightModel;         // QTHFMODEL, relative to the data-set folder
    std::string cameraFile;          // CAMERAS, relative to the data-set folder; empty: none
    float scaleZ = 1.0f;             // SCALEZ
    int projectionMode = 0;          // VERTICAL 0, ARBITRARY_DIRECTION 1
    std::string overviewCameraFile;  // OVERLOOKCAM, relative to the data-set folder

    // Sky and fog.
    bool background = false;
    RGBAColor north{0.4f, 0.7f, 0.9f, 1.0f};
    RGBAColor south{0.8f, 0.9f, 1.0f, 1.0f};
    float horizon = 0.8f;
    bool fog = false;
    unsigned int fogMode = kFogLinear;
    float fogDensity = 1.0f;
    float fogStart = 0.0f;
    float fogEnd = 1.0f;
    RGBAColor fogColour{0.0f, 0.0f, 0.0f, 1.0f};

    // Rendering switches.
    int normalMode = -1;
    int mipmapping = 1;
    int textureBorder = 0;
    int backfaceRemoval = 1;
    bool doubleBuffer = false;
    int stereo = 0;
    float stereoZeroParallax = 1.0f;
    float stereoEyeDistance = 0.06f;

    // Stored and not used further.
    std::string parameterModel;  // PARAMMRMODEL
    int overlookMode = 0;
    bool overlookOnly = false;
    float overlookRadius = 0.0f;
    int sizeX = 1, sizeY = 1;
    float fixedEps = -1.0f;
    float epsFactor = 1.0f;
    int maxIdleCounter = 10;
    bool calcNormals = false;
    bool controlStep = true;
    float borderOffset = 0.0f;
    float surveyEpsilon = 5.0f;
    float surveyRadius = 25.0f;
    int useLR = 1;
    bool rgb = true;
    bool directRender = true;
};

// The material the terrain is drawn with: the last material block's.
struct SceneMaterialRecord {
    std::uint32_t handle = 0;  // MaterialManager
    RenderMode renderMode{-1};
    std::string name;
    bool textured = false;
    std::string texturePath;    // folder + TEXTUREPIC
    bool mipmapped = true;      // MIPMAPPING_FOR_THIS_TEXTURE
    bool border = false;        // TEXTURE_BORDER
    bool asynchronous = false;  // TEXTUREASYNCH
};

// Where a reading puts what it creates.
struct SceneTargets {
    DispManager* display = nullptr;  // lights and light model; none: lights are dropped
    QString dataFolder;              // empty: names as written
    SceneMaterialRecord* terrainMaterial = nullptr;
    std::unique_ptr<Light>* sunLight = nullptr;  // SUNLIGHT replaces it
    std::vector<Camera>* overviewCameras = nullptr;
};

// The file names of the scene (QTHFMODEL, TEXTUREPIC, CAMERAS, OVERLOOKCAM)
// are taken below the data-set folder, never the working folder.
// "name" prefixed with the data-set folder (a "/" between when the folder
// does not end in one); the name itself with an empty folder.
std::string scenePath(const QString& folder, const std::string& name);

// Reads the file into `settings` and creates lights and materials on the way.
void readSceneFile(const char* fileName, SceneSettings& settings, SceneTargets& targets);
