#pragma once
// The records of one map export run, made by the export dialog.

#include "geometry/core/BBox2D.h"
#include "geometry/core/Points.h"

#include <QString>

#include <vector>

class MobileExportJob {
public:
    // Export modes.
    enum { PcFolder = 1, MobileDevice = 2, DeviceDrive = 3, PhoneApp = 4 };

    int exportMode = PcFolder;
    int formatCode = 0;
    QString fileName;
    QString targetDir;
    BBox2D region;
    int coordSystem = 0;
    int zone = 0;
    int scaleDivisor = 1;
    double brightness = 0.0;
    double brightnessGreen = 0.0;

    const QString& getTargetDir() const { return targetDir; }
};

// The corridor along a chosen line.
class ExportCorridor {
public:
    std::vector<P2D> points;  // in line order
    BBox2D box;
    int distance = 0;  // metres
};
