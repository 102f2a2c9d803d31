// The five point columns of a cloud tour (one per input line) turned into a
// line; the line written back must carry as many positions as it has points.
#include "fuzz/support/Fuzz.h"

#include "LCGeoObj/Path.h"
#include "LCGeoObj/PathPoint.h"
#include "app/mapservices/LCBlob.h"
#include "services/CloudTour.h"

#include <QList>

#include <cmath>

#include <memory>

GLIDORA_FUZZ_SEEDS(seeds) {
    seeds.add("three.txt", "_p~iF~ps|U_ulLnnqC_mqNvxq`@\n??????\ngE?fE\nA@?\nmC?lC");
    seeds.add("short.txt", "_p~iF~ps|U_ulLnnqC\n\ngE\n\n");
}

GLIDORA_FUZZ_TARGET(data, size) {
    const QList<QByteArray> columns =
        QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)).split('\n');
    CloudTour tour;
    QString* fields[] = {&tour.encodedLatLngs, &tour.encodedLatLngsOffset, &tour.encodedAltitudes,
                         &tour.encodedTimestamps, &tour.encodedHeartRates};
    for (int i = 0; i < 5 && i < columns.size(); ++i) *fields[i] = QString::fromLatin1(columns[i]);
    std::unique_ptr<Path> path(cloudtour::cloudTourToPath(tour));
    const CloudTour back = cloudtour::pathToCloudTour(*path);
    LCBlobType type("encodedLatLngs");
    type.addField(LCBlobField("lat", LCBlobField::Real));
    type.addField(LCBlobField("lng", LCBlobField::Real));
    LCBlob blob(type, LCBlobRecord(cloudtour::columnBytes(back.encodedLatLngs)));
    int records = 0;
    for (bool more = blob.reload(); more; more = blob.decode()) ++records;
    // Every point within any sane range of degrees is written back.
    bool sane = true;
    for (int i = 0; i < path->pointCount(); ++i)
        sane =
            sane && std::abs(path->point(i)->latitude()) < 1e6 && std::abs(path->point(i)->longitude()) < 1e6;
    if (sane ? records != path->pointCount() : records > path->pointCount()) __builtin_trap();
}
