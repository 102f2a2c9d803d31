#pragma once
// What the photo layer's loader asks of the photo service (Locr, or a
// stand-in in the tests).

#include "photos/Photo.h"

#include <QByteArray>

#include <string>
#include <vector>

class PhotoClient {
public:
    virtual ~PhotoClient() = default;
    virtual std::vector<Photo*> queryPhotos(double lonMin, double latMin, double lonMax, double latMax,
                                            int count, int start) = 0;
    virtual bool queryPhotoRecords(double lonMin, double latMin, double lonMax, double latMax, int count,
                                   int start, std::vector<PhotoRecord>& records) = 0;
    virtual QByteArray downloadData(const std::string& path, const std::string& server, qint64 maxBytes) = 0;
};
