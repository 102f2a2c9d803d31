// The 3D view's data of the demo product: the scene description of each 3D
// data set with every keyword family, the start camera list with a second
// camera, the second DATA3D entry and the start view of the default settings.
// The scene files name the height field, the cameras and the map texture
// relative to the data-set folder (the installation folder), the way the
// view prefixes them.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "app/ConfigManager.h"
#include "render/Camera.h"
#include "tools/demodata/DemoData.h"

namespace demo {

namespace {

// The parts of a scene file; `fog` switches fog on in the second data set.
QByteArray sceneText(bool fog) {
    QByteArray s;
    s += "# Szene des Demo-Gelaendes: Hoehenmodell, Kameras, Himmel, Nebel, Licht und Material.\n";
    s += "# Dateinamen relativ zum Ordner des 3D-Datensatzes.\n";
    s += QByteArray("QTHFMODEL ") + kHeightField3D + "\n";
    s += QByteArray("PARAMMRMODEL ") + kHeightField3D + "\n";
    s += QByteArray("CAMERAS ") + kStartCameras3D + "\n";
    s += QByteArray("OVERLOOKCAM ") + kStartCameras3D + "\n";
    s += "SCALEZ 1.0\nVERTICAL\n";
    s += "SIZEX 1\nSIZEY 1\nFIXED_EPS -1.0\nEPS_FACTOR 1.0\nMAX_IDLE_COUNTER 10\nCALC_NORMALS 0\n"
         "CONTROL_STEP 1\nBORDER_OFFSET 0.0\nSURVEY_EPSILON 5.0\nSURVEY_RADIUS 25.0\nUSE_LR 1\nRGB 1\n"
         "DIRECTRENDER 1\nOVERLOOKMODE 0\nOVERLOOK_RADIUS 0.0\n\n";
    s += "# Himmel\nBACKGROUND\nNORTH 0.4 0.7 0.9\nSOUTH 0.8 0.9 1.0\nHORIZON 0.8\n\n";
    s += QByteArray("# Nebel\nFOG ") + (fog ? "1" : "0") +
         "\nFOGMODE GL_LINEAR\nFOGDENSITY 0.0002\nFOGSTART 6000\nFOGEND 30000\nFOGCOLOR 0.78 0.82 0.86\n\n";
    s += "# Darstellung\nNORMALMODE 12\nMIPMAPPING 1\nTEXTURE_BORDER 0\nBACKFACE_REMOVAL 1\nDOUBLEBUFFER 0\n"
         "STEREO 0\nSTEREO_DIST_TO_ZERO_PARALLAX 1.0\nSTEREO_EYE_DIST 0.06\n\n";
    s += "# Lichtmodell\nAMBIENTMODEL 0.25 0.25 0.25\nLOCALVIEWERMODEL 0\nTWOSIDEMODEL 0\nCOLORCONTROLMODEL "
         "0\n\n";
    s +=
        "# Sonne (das erste Licht), eine Rundumlampe und ein Spot\n"
        "LIGHT omni\nSUNLIGHT 1\nLIGHTPOSITION 2000 -6000 12000\nAMBIENTLIGHT 0.2 0.2 0.2\n"
        "DIFFUSELIGHT 0.9 0.88 0.8\nSPECULARLIGHT 0.0 0.0 0.0\nLIGHTEND\n"
        "LIGHT omni\nHEADLIGHT 0\nLIGHTPOSITION 5000 5000 5000\nDIFFUSELIGHT 0.15 0.15 0.15\n"
        "CONSTANTATTENUATION 1.0\nLINEARATTENUATION 0.0\nQUADRATICATTENUATION 0.0\nLIGHTEND\n"
        "LIGHT spot\nLIGHTPOSITION 5000 5000 3000\nLIGHTDIRECTION 0 0 -1\nLIGHTCUTOFF 30\nLIGHTEXPONENT 2.0\n"
        "DIFFUSELIGHT 0.1 0.1 0.1\nLIGHTEND\n\n";
    s += "# Grundmaterial, dann das Material des Gelaendes mit der Karte als Textur\n"
         "MATERIALNAME Demo-Grund\nAMBIENT 0.2 0.2 0.2 1.0\nDIFFUSE 0.6 0.7 0.5 1.0\nSPECULAR 0.0 0.0 0.0 "
         "1.0\n"
         "EMISSIVE 0.0 0.0 0.0 1.0\nSHININESS 0.0\nMESHDISPLAYMODE 12\nENDMATERIAL\n"
         "MATERIALNAME Gelaende\nAMBIENT 0.3 0.3 0.3 1.0\nDIFFUSE 0.9 0.9 0.9 1.0\nSPECULAR 0.0 0.0 0.0 1.0\n"
         "EMISSIVE 0.0 0.0 0.0 1.0\nSHININESS 0.0\n";
    s += QByteArray("TEXTUREPIC ") + kTileSet3D + "\n";
    s += "TEXTUREMODE MODULATE\nTEXTUREASYNCH 1\nMIPMAPPING_FOR_THIS_TEXTURE 1\nLOWRES_MIPMAPPING 0\n"
         "ENDMATERIAL\n";
    return s;
}

bool writeFile(const QString& path, const QByteArray& bytes, QString* error) {
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return fail(error, featuredb::messages::cannotCreateFolder(QFileInfo(path).absolutePath()));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return fail(error, featuredb::messages::cannotWrite(path));
    return true;
}

}  // namespace

void setStartView3D(ConfigManager& settings) {
    const Camera start = startCamera3D();
    settings.setStartEye(start.EyePos);
    settings.setStartPoi(start.Poi);
    settings.setStartUp(P3D(start.up.x, start.up.y, start.up.z));
    settings.setScaleZ(100);
}

Camera startCamera3D() {
    const double width = kAreaEast - kAreaWest;
    const double depth = kAreaNorth - kAreaSouth;
    // 2 km south of the area and 3 km up, looking at the middle of the area.
    return Camera(P3D(width / 2, -0.2 * depth, 3000.0), P3D(width / 2, depth / 2, 0.0), V3D(0.0, 0.0, 1.0),
                  45.0, 45.0, 720.0, 576.0);
}

bool writeScene3DFiles(const QString& folder, const Options&, QString* error) {
    const QString base = folder + QLatin1Char('/');
    if (!writeFile(base + QLatin1String(kSceneFile3D), sceneText(false), error) ||
        !writeFile(base + QLatin1String(kSceneFile3DFog), sceneText(true), error))
        return false;

    // The camera list: the start camera, then a view from the north-east
    // over the hills.
    const double width = kAreaEast - kAreaWest;
    const double depth = kAreaNorth - kAreaSouth;
    Camera start = startCamera3D();
    Camera second(P3D(1.1 * width, 1.1 * depth, 2500.0), P3D(width / 2, depth / 2, 300.0), V3D(0.0, 0.0, 1.0),
                  45.0, 45.0, 720.0, 576.0);
    PointerArray cameras;
    cameras.append(&start);
    cameras.append(&second);
    const QString path = base + QLatin1String(kStartCameras3D);
    if (!QDir().mkpath(QFileInfo(path).absolutePath()) ||
        !writeCameraList(cameras, QFile::encodeName(path).constData()))
        return fail(error, featuredb::messages::cannotWrite(path));
    return true;
}

}  // namespace demo
