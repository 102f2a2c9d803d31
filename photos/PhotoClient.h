#pragma once
// What the photo layer, its viewer and the upload dialog ask of the photo
// service (Locr, or a stand-in in the tests).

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
    // The image sizes of a photo (bits 1 small, 2 medium, 4 large, 8 original).
    virtual int availableSizes(const std::string&, const std::string&, const std::string&) { return 0; }
    virtual bool uploadPhoto(const std::string&, const std::string&, double, double, int) { return false; }
    virtual int lastErrorCode() const { return 0; }
};
