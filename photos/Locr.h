#pragma once
// The photo-service client: the geotagged photos of a bounding box page by
// page, thumbnails and image files, the image sizes a photo has on its
// server, and uploads of a picture on behalf of the user's account.
//
// All traffic goes through the program's web client (tiles/HttpsClient.h),
// which keeps a connection per thread, so the loader thread and the GUI
// thread never share one. The service's base is the setting
// "Web/PhotoService"; image servers come from the replies, with the
// service's scheme. The account's signature and the upload go only over
// https with certificate checks (plain http only to a loopback host). The
// last error belongs to the calling thread.

#include "photos/Photo.h"
#include "photos/PhotoClient.h"

#include <QByteArray>
#include <QString>

#include <mutex>
#include <string>
#include <vector>

class Locr : public PhotoClient {
public:
    static Locr* instance();

    // Error codes of the last operation of the calling thread.
    enum { NoError = 0, FileUnreadable = 1, NoReply = 2, BadReply = 3 };

    void setClientName(const std::string& name);
    void setUser(const std::string& name);
    void setPassword(const std::string& password);
    // Fetches a new signature and computes the token.
    void refreshAuthentication();

    // New photos, owned by the caller; empty on any failure.
    std::vector<Photo*> queryPhotos(double lonMin, double latMin, double lonMax, double latMax, int count,
                                    int start) override;
    // Appends one record per photo; true for a reply "ok" with photos.
    bool queryPhotoRecords(double lonMin, double latMin, double lonMax, double latMax, int count, int start,
                           std::vector<PhotoRecord>& records) override;
    bool uploadPhoto(const std::string& caption, const std::string& filePath, double lon, double lat,
                     int privacy) override;
    // The body of path on the server (the service without one); empty when
    // nothing arrived or it exceeds maxBytes.
    QByteArray downloadData(const std::string& path, const std::string& server = {},
                            qint64 maxBytes = kImageLimit) override;
    // Bits 1 small, 2 medium, 4 large, 8 original.
    int availableSizes(const std::string& basePath, const std::string& ext,
                       const std::string& server) override;

    int lastErrorCode() const override;
    // With a code other than 0 the message and true; else "NoError", false.
    bool lastError(QString& message) const;

    static std::string mimeType(const std::string& fileName);

    // The upload's file name: the base name without quotes and control
    // characters.
    static std::string uploadFileName(const std::string& filePath);
    // The service's base address ("Web/PhotoService").
    static QString serviceBase();

    // Readers of the service's replies, for the client and its fuzz targets.
    // A query reply: false with the code when it is empty, not XML or not
    // "ok" / without photos. At most `count` records, the first ones; a reply
    // holding more elements than `count` photos may (MaxElementsPerPhoto
    // each) is refused unread as not XML.
    struct QueryResult {
        bool ok = false;      // "ok" with a photos element
        bool parsed = false;  // well-formed XML
        bool statusOk = false;
        int error = NoError;  // NoReply or BadReply
        std::vector<PhotoRecord> records;
    };
    static QueryResult readQueryReply(const QByteArray& reply, int count);
    static constexpr int MaxElementsPerPhoto = 64;
    struct UploadResult {
        bool ok = false;
        int error = NoError;
        QString message;
    };
    static UploadResult readUploadReply(const QByteArray& reply);

    static constexpr qint64 kXmlLimit = qint64(8) << 20;
    static constexpr qint64 kThumbnailLimit = qint64(4) << 20;
    static constexpr qint64 kImageLimit = qint64(50) << 20;
    static constexpr int kTimeoutMs = 120000;

private:
    Locr() = default;
    QByteArray textRequest(const QByteArray& method, const std::string& objectPath,
                           const QByteArray& body = {}, const QByteArray& contentType = {});
    QString serverBase(const std::string& server) const;
    std::string queryPath(double lonMin, double latMin, double lonMax, double latMax, int count, int start);
    void ensureAuthentication();
    void setError(int code, const QString& message = {});

    mutable std::mutex lock_;  // the account and client texts
    std::string user_;
    std::string password_;
    std::string authToken_;
    std::string apiSignature_;
    std::string clientName_;
};
