/*
 * Registers two callbacks, one that reads a picture's position and one that simplifies profiles,
 * so they must be installed before use.
 */
#include "glidora/ServiceHooks.h"

#include "gui/ObjectManager/GeoPictures.h"
#include "gui/ObjectManager/TourExport.h"
#include "photos/PicturePosition.h"
#include "services/TrainingProfile.h"

void installServiceHooks()
{
    setPicturePositionReader([](const QString& file, P2D& lonLat) {
        return readPicturePosition(file.toStdString(), lonLat.x, lonLat.y);
    });
    setProfileSimplifier(&profileSimplifyForTraining);
}
