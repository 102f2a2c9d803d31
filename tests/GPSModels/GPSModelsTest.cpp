// The device model's base: connection settings through the settings file,
// the texts of operations a model does not offer (the family's general text
// wins), and the last error handed out once.
#include "GPSModels/GPSModels.h"

#include <gtest/gtest.h>

#include <functional>

#include "UtilsLib/XML_File.h"

namespace {

// Overrides nothing but the name, so each other answer in these tests is the base class's own.
// FamiliesModel differs from it by the three family answers alone, which lets a test tell a
// missing family from a missing operation.
class BareModel : public GPSModels {
public:
    QString deviceName() override { return QStringLiteral("Bare"); }
};

// Tracks, routes and waypoints supported, but nothing beyond load-all.
class FamiliesModel : public BareModel {
public:
    bool supportsTracks() override { return true; }
    bool supportsRoutes() override { return true; }
    bool supportsWaypoints() override { return true; }
};

// The family texts are expected from each operation of their family, whichever one was called, as
// long as the model does not support the family at all.
const QString kNoTracks = QStringLiteral("Es können keine Tracks verwaltet werden.");
const QString kNoRoutes = QStringLiteral("Es können keine Routen verwaltet werden.");
const QString kNoWaypoints = QStringLiteral("Es können keine Wegpunkte verwaltet werden.");

// Writes the model's settings below a "Garmin" element and returns the whole document as text. The
// checks here and in readBack() are EXPECT, since a fatal ASSERT can only be used in functions
// returning void. The cast is there because the model comes in as const while writeSettings() is
// called on a non-const one.
QString settingsText(const GPSModels& model) {
    XML_File root;
    EXPECT_TRUE(root.openForSaveToString(QStringLiteral("1")));
    const_cast<GPSModels&>(model).writeSettings(root.addElement(QStringLiteral("Garmin")));
    return root.closeToString();
}

// Counterpart of settingsText(): it looks up the same "Garmin" element and hands back what
// readSettings() answers, so a test can judge that result apart from the values read.
bool readBack(GPSModels& model, const QString& xml) {
    XML_File root;
    EXPECT_TRUE(root.openForLoadFromString(xml, QStringLiteral("1")));
    return model.readSettings(root.getElement(QStringLiteral("Garmin")));
}

TEST(GPSModelsTest, SettingsRoundTrip) {
    BareModel out;
    // The defaults are pinned before anything is changed. The next test relies on them as well
    // when it expects a baud rate of 4800 to survive.
    EXPECT_EQ(out.port, 1);
    EXPECT_EQ(out.baud, 4800);
    EXPECT_EQ(out.maxTrackPoints, 500);
    EXPECT_EQ(out.maxRoutePoints, 100);
    EXPECT_EQ(out.connectionType, 0);
    EXPECT_TRUE(out.distributeTrackPoints && out.distributeRoutePoints);
    // Each value set here differs from its default, so a key lost in writing or reading would show
    // up as the default in the second model. Of the two booleans one is changed and one left true,
    // which takes both spellings through the file.
    out.port = 3;
    out.baud = 115200;
    out.maxTrackPoints = 10000;
    out.maxRoutePoints = 30;
    out.connectionType = 2;
    out.distributeTrackPoints = false;
    const QString xml = settingsText(out);
    // The keys in their order, booleans as the settings file spells them.
    const qsizetype port = xml.indexOf(QStringLiteral("<Port>3</Port>"));
    const qsizetype kind = xml.indexOf(QStringLiteral("<Connectiontype>2</Connectiontype>"));
    EXPECT_GE(port, 0) << xml.toStdString();
    EXPECT_GT(kind, xml.indexOf(QStringLiteral("<DistributeTrackPoints>False</DistributeTrackPoints>")));
    // indexOf gives -1 for text that is not there. As port is expected to be 0 or more, this fails
    // for a missing element as well as for one written ahead of the port.
    EXPECT_GT(xml.indexOf(QStringLiteral("<MaxRoutePoints>30</MaxRoutePoints>")), port);

    BareModel in;
    ASSERT_TRUE(readBack(in, xml));
    EXPECT_EQ(in.port, 3);
    EXPECT_EQ(in.baud, 115200);
    EXPECT_EQ(in.maxTrackPoints, 10000);
    EXPECT_EQ(in.maxRoutePoints, 30);
    EXPECT_EQ(in.connectionType, 2);
    EXPECT_FALSE(in.distributeTrackPoints);
    EXPECT_TRUE(in.distributeRoutePoints);
}

// Starts from values other than the defaults, such as port 4 instead of 1, so that keeping the
// current value can be told from falling back to the default.
TEST(GPSModelsTest, MissingAndUnusableKeysKeepTheCurrentValues) {
    BareModel m;
    m.port = 4;
    m.connectionType = 1;
    m.distributeTrackPoints = false;
    EXPECT_TRUE(readBack(m, QStringLiteral("<Root><Garmin/></Root>")));
    EXPECT_EQ(m.port, 4);
    EXPECT_EQ(m.baud, 4800);
    EXPECT_EQ(m.connectionType, 1);
    EXPECT_FALSE(m.distributeTrackPoints);

    // Four keys at once, three of them unusable: 7 is no accepted connection type, "yes" is not
    // taken for true and "schnell" is no number, nor does it become 0. The valid False among them
    // must still be applied, so a bad key neither stops the others nor makes readSettings() fail.
    EXPECT_TRUE(readBack(m, QStringLiteral("<Root><Garmin><Connectiontype>7</Connectiontype>"
                                           "<DistributeTrackPoints>yes</DistributeTrackPoints>"
                                           "<DistributeRoutePoints>False</DistributeRoutePoints>"
                                           "<Baud>schnell</Baud></Garmin></Root>")));
    EXPECT_EQ(m.connectionType, 1);
    EXPECT_FALSE(m.distributeTrackPoints);
    EXPECT_FALSE(m.distributeRoutePoints);
    EXPECT_EQ(m.baud, 4800);
    // Zero is a valid connection type and has to replace the 1, unlike a key that is absent.
    EXPECT_TRUE(readBack(m, QStringLiteral("<Root><Garmin><Connectiontype>0</Connectiontype></Garmin></Root>")));
    EXPECT_EQ(m.connectionType, 0);
}

// Runs each operation on both models and compares the text left behind. Without the family its
// general text is expected, and with the family the operation's own. An empty family text stands
// for operations that return their base result silently once the family is supported, such as
// routeCount() with -1. testPort() belongs to no family, so both columns hold the same text.
TEST(GPSModelsTest, OperationsNotOfferedLeaveTheirTexts) {
    BareModel bare;
    FamiliesModel families;
    GPSTrack track;
    GPSRoute route;
    GPSWaypoint waypoint;
    const struct {
        const char* what;
        std::function<bool(GPSModels&)> call;  // true when the base result came
        QString bareText;                      // without the family
        QString familyText;                    // with the family, operation not offered
    } rows[] = {
        {"trackName", [](GPSModels& m) { return m.trackName(0).isEmpty(); }, kNoTracks,
         QStringLiteral("Es kann kein Trackname erfragt werden.")},
        {"loadTrack", [&](GPSModels& m) { return !m.loadTrack(0, track); }, kNoTracks,
         QStringLiteral("Es kann kein einzelner Track geladen werden.")},
        {"sendTracks", [](GPSModels& m) { return !m.sendTracks({}); }, kNoTracks,
         QStringLiteral("Es können keine Tracks gesendet werden.")},
        {"canCountTracks", [](GPSModels& m) { return !m.canCountTracks(); }, kNoTracks, QString()},
        {"loadAllTracks", [](GPSModels& m) { return m.loadAllTracks() == nullptr; }, kNoTracks, QString()},
        {"routeCount", [](GPSModels& m) { return m.routeCount() == -1; }, kNoRoutes, QString()},
        {"routeName", [](GPSModels& m) { return m.routeName(2).isEmpty(); }, kNoRoutes,
         QStringLiteral("Es kann kein Routenname erfragt werden.")},
        {"loadRoute", [&](GPSModels& m) { return !m.loadRoute(0, route); }, kNoRoutes,
         QStringLiteral("Es kann keine einzelne Route geladen werden.")},
        {"sendRoute", [&](GPSModels& m) { return !m.sendRoute(route); }, kNoRoutes,
         QStringLiteral("Es können keine Routen gesendet werden.")},
        {"loadWaypoint", [&](GPSModels& m) { return !m.loadWaypoint(0, waypoint); }, kNoWaypoints,
         QStringLiteral("Es kann kein einzelner Wegpunkt geladen werden.")},
        {"sendWaypoints", [](GPSModels& m) { return !m.sendWaypoints({}); }, kNoWaypoints,
         QStringLiteral("Es können keine Wegpunkte gesendet werden.")},
        {"loadAllWaypoints", [](GPSModels& m) { return m.loadAllWaypoints() == nullptr; }, kNoWaypoints,
         QString()},
        {"testPort", [](GPSModels& m) { return !m.testPort(); },
         QStringLiteral("Es kann nicht geprüft werden, ob ein GPS angeschlossen ist."),
         QStringLiteral("Es kann nicht geprüft werden, ob ein GPS angeschlossen ist.")},
    };
    for (const auto& row : rows) {
        EXPECT_TRUE(row.call(bare)) << row.what;
        // Taking the text also clears it, so each row starts clean. Otherwise a row that expects
        // no text could find the one left by the row before.
        EXPECT_EQ(bare.takeErrorText(), row.bareText) << row.what;
        EXPECT_TRUE(row.call(families)) << row.what;
        EXPECT_EQ(families.takeErrorText(), row.familyText) << row.what;
    }
    // The loop has taken the last text, so whatever the final check finds could only come from the
    // queries in these two statements.
    EXPECT_TRUE(bare.supportsSerialConnection() && bare.supportsUSBConnection() && bare.supportsTracking());
    EXPECT_FALSE(bare.optionalCapability() || bare.canSplitTracks());
    EXPECT_EQ(bare.takeErrorText(), QString()) << "the connection queries set nothing";
}

TEST(GPSModelsTest, TheLastErrorIsHandedOutOnce) {
    BareModel m;
    // Fails because the bare model supports no waypoints, which leaves the family text as the
    // error followed through the rest of the test.
    EXPECT_FALSE(m.sendWaypoint(GPSWaypoint()));
    EXPECT_TRUE(m.supportsSerialConnection());  // a success after the failure
    // Reading the member directly leaves it in place, so the first takeErrorText() still returns
    // the text and only the second comes back empty.
    EXPECT_EQ(m.lastError, kNoWaypoints) << "nothing but takeErrorText clears it";
    EXPECT_EQ(m.takeErrorText(), kNoWaypoints);
    EXPECT_EQ(m.takeErrorText(), QString());
}

}  // namespace
