// The capability answers of the four device classes side by side, as the
// GPS windows ask them to enable their controls; the Suunto model once with
// its device library (the stand-in of the test tree) and once without.
#include <gtest/gtest.h>

#include <memory>

#include "GPSModels/GPSMagellan.h"
#include "GPSModels/GPSNavibe.h"
#include "GPSModels/GarminGPS.h"
#include "GPSModels/SuuntoGPS.h"

namespace {

TEST(DeviceCapabilitiesTest, EveryClassAnswersItsRowOfTheTable) {
    // Columns: Garmin (on a drive, which counts what the unit holds), Magellan,
    // Suunto, Navibe, Suunto without its library.
    using Query = bool (GPSModels::*)();
    const struct {
        const char* name;
        Query query;
        const char* answers;
    } rows[] = {
        {"canTestPort", &GPSModels::canTestPort, "FFTFF"},
        {"canSearchPorts", &GPSModels::canSearchPorts, "FFTFF"},
        {"supportsTracks", &GPSModels::supportsTracks, "TTTTF"},
        {"canCountTracks", &GPSModels::canCountTracks, "TFTTF"},
        {"canNameTracks", &GPSModels::canNameTracks, "FFFFF"},
        {"canLoadSingleTrack", &GPSModels::canLoadSingleTrack, "FFTFF"},
        {"canSendTracks", &GPSModels::canSendTracks, "TTFFF"},
        {"supportsRoutes", &GPSModels::supportsRoutes, "TTTTF"},
        {"canCountRoutes", &GPSModels::canCountRoutes, "TFTFF"},
        {"canNameRoutes", &GPSModels::canNameRoutes, "FFTFF"},
        {"canLoadSingleRoute", &GPSModels::canLoadSingleRoute, "FFTTF"},
        {"canSendRoutes", &GPSModels::canSendRoutes, "TTTTF"},
        {"supportsWaypoints", &GPSModels::supportsWaypoints, "TTFTF"},
        {"canCountWaypoints", &GPSModels::canCountWaypoints, "TFFFF"},
        {"canLoadSingleWaypoint", &GPSModels::canLoadSingleWaypoint, "FFFFF"},
        {"canSendWaypoints", &GPSModels::canSendWaypoints, "TTFTF"},
        {"supportsSerialConnection", &GPSModels::supportsSerialConnection, "FTTTT"},
        {"supportsUSBConnection", &GPSModels::supportsUSBConnection, "TFTFT"},
        {"supportsTracking", &GPSModels::supportsTracking, "TFFTF"},
        {"optionalCapability", &GPSModels::optionalCapability, "FFFFF"},
        {"canSplitTracks", &GPSModels::canSplitTracks, "TFFFF"},
    };
    std::unique_ptr<GPSModels> models[] = {
        std::make_unique<GarminGPS>(),
        std::make_unique<GPSMagellan>(QStringLiteral(GPS_FAKE_LIBRARY_DIR)),
        std::make_unique<SuuntoGPS>(QStringLiteral(GPS_FAKE_LIBRARY_DIR)),
        std::make_unique<GPSNavibe>(),
        std::make_unique<SuuntoGPS>(QStringLiteral("/nonexistent/lib/")),
    };
    ASSERT_TRUE(static_cast<GPSMagellan&>(*models[1]).libraryLoaded());
    ASSERT_TRUE(static_cast<SuuntoGPS&>(*models[2]).libraryLoaded());
    ASSERT_FALSE(static_cast<SuuntoGPS&>(*models[4]).libraryLoaded());

    const char* names[] = {"Garmin GPS", "Magellan GPS", "Suunto GPS", "Navibe GPS", "Suunto GPS"};
    for (size_t m = 0; m < std::size(models); ++m) {
        EXPECT_EQ(models[m]->deviceName(), QString::fromLatin1(names[m]));
        for (const auto& row : rows)
            EXPECT_EQ(((*models[m]).*row.query)(), row.answers[m] == 'T') << row.name << " of model " << m;
    }

    // Without its library the Suunto model says why it answers false.
    models[4]->takeErrorText();
    EXPECT_FALSE(models[4]->supportsTracks());
    EXPECT_EQ(models[4]->takeErrorText(), QStringLiteral("Suunto-DLL konnte nicht geladen werden."));
}

}  // namespace
