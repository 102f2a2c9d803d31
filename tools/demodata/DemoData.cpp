/*
 * Builds the demo product in one folder, either by handing the whole job to the extract generator
 * or by running a fixed table of part functions that share one signature and work on the same
 * folder.
 */
#include "tools/demodata/DemoData.h"
#include "tools/demodata/DemoTours.h"

#include <QDir>

namespace demo {

bool generateDemoData(const QString& folder, const Options& options, QString* error) {
    if (!QDir().mkpath(folder)) {
        if (error) *error = featuredb::messages::cannotCreateFolder(folder);
        return false;
    }
    // A non-empty extract path ends the function here, so the table below runs for the invented
    // town only.
    if (!options.osmExtract.isEmpty()) return generateExtractProduct(folder, options, error);
    using Part = bool (*)(const QString&, const Options&, QString*);
    // One part a line, in order (later parts read what earlier ones wrote).
    const Part parts[] = {
        writeProductFiles,
        writeTerrainFiles,
        writeStartCameras,
        writeScene3DFiles,
        writeFlightCameras,
        writeGeoObjects,
        writeSpeedProfiles,
        writeEditProjects,
        writeDefaultSignPicture,
        writeViewAidFiles,
        writeImportFiles,
        writeKmzTour,
        writeSearchIcons,
        writeView2DFiles,
        writeRouteFlags,
        writeTextFormatFiles,
        writeHac4File,
        writeOverlayFormats,
        writeSplashPicture,
        writeMapSheetFiles,
        writePrintTour,
        writeDemoPhotos,
        writePhotoService,
        writeObjectManagerProject,
        writeWindowFiles,
        writeTourProjects,
        writeFeatureFiles,
        writeDemoBundle,
    };
    // The first part to fail ends the run; files written by earlier parts stay in the folder, as
    // nothing is rolled back here.
    for (Part part : parts)
        if (!part(folder, options, error)) return false;
    return true;
}

}  // namespace demo
