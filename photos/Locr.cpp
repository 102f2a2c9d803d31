/*
 * Talks to a photo web service: it builds request addresses, sends them through HttpsClient and
 * turns the XML replies into photo records or an upload result. Queries and uploads go through
 * textRequest, whose empty result stands for any failed request, and then through a static reader
 * that needs no network. Image bodies and the size probe call HttpsClient directly with an address
 * from serverBase. Account and client texts are shared between threads under lock_, which is
 * released before a request starts, while the last error is kept per thread.
 */
#include "photos/Locr.h"

#include "UtilsLib/CappedXmlReader.h"
#include "UtilsLib/LocalSettings.h"
#include "UtilsLib/MD5.h"
#include "app/ConfigManager.h"
#include "geometry/core/NumberText.h"
#include "tiles/HttpsClient.h"

#include <QDomDocument>
#include <QFile>
#include <QUrl>

#include <algorithm>

namespace {

constexpr char kSignaturePath[] = "api/get_api_signature.php";
constexpr char kUploadPath[] = "api/post_photo_xml.php";
constexpr char kQueryPath[] = "api/get_photos_xml.php";
// This is kBoundary with two more dashes in front, as multipart bodies require for their separator
// lines. The two constants must be changed together.
constexpr char kDelimiter[] = "------------AaB03fsdkjfsdkeSDEFFSSWEx";
constexpr char kBoundary[] = "----------AaB03fsdkjfsdkeSDEFFSSWEx";

// The last error of each calling thread.
thread_local int t_errorCode = 0;
// Code and text are set as a pair by setError, so a thread never reads the message of another
// thread's failure.
thread_local QString t_errorMessage;

HttpsOptions options(qint64 maxBytes) {
    HttpsOptions o;
    o.timeoutMs = Locr::kTimeoutMs;
    o.maxBodyBytes = maxBytes;
    o.userAgent = "LCLocr";
    return o;
}

std::string percent(const std::string& text) {
    return QByteArray::fromStdString(text).toPercentEncoding().toStdString();
}

std::string md5Hex(const std::string& bytes) { return MD5(bytes.data(), bytes.size()).hexDigest(); }

constexpr qint64 kMaxReplyElements = 1'000'000;

XmlCaps replyCaps(qint64 maxElements) {
    XmlCaps caps;
    caps.maxDepth = 64;
    // The XML reader gets the same byte limit as the request in textRequest, so raising one means
    // raising both; both use kXmlLimit.
    caps.maxBytes = Locr::kXmlLimit;
    caps.maxElements = maxElements;
    return caps;
}

// NoReply for an empty reply, BadReply for one that is not XML or has more
// elements than allowed.
int parseReply(const QByteArray& reply, QDomDocument& doc, qint64 maxElements = kMaxReplyElements) {
    // textRequest returns an empty body for a failed connection as well as for a status such as
    // 404, so both end up as NoReply.
    if (reply.isEmpty()) return Locr::NoReply;
    if (!readCappedDom(reply, doc, replyCaps(maxElements)).ok() || doc.documentElement().isNull())
        return Locr::BadReply;
    return Locr::NoError;
}

std::string childText(const QDomElement& e, const char* name) {
    return e.firstChildElement(QLatin1String(name)).text().toStdString();
}

PhotoRecord readPhoto(const QDomElement& e) {
    PhotoRecord r;
    std::string path = e.attribute(QStringLiteral("path")).toStdString();
    for (std::size_t at; (at = path.find("http://")) != std::string::npos;) path.erase(at, 7);
    const std::size_t slash = path.find('/');
    // After the prefix is gone, "host/a/b.jpg" gives the server "host" and the path "/a/b.jpg".
    // The path keeps its leading slash, which downloadData relies on. Without a slash the whole
    // text is the path and the server stays empty.
    if (slash == std::string::npos) {
        r.path = path;
    } else {
        r.server = path.substr(0, slash);
        r.path = path.substr(slash);
    }
    r.name = e.attribute(QStringLiteral("name")).toStdString();
    r.ext = e.attribute(QStringLiteral("ext")).toStdString();
    r.photoId = childText(e, "photo_id");
    r.locationName = childText(e, "location_name");
    r.caption = childText(e, "caption");
    r.userName = childText(e, "user_name");
    r.submitted = childText(e, "submitted");
    r.created = childText(e, "created");
    r.photoUrl = childText(e, "photo_url");
    double lat = 0.0, lon = 0.0;
    // Both numbers must parse and lie in range before either is stored, so a record never gets one
    // half of a position. NaN fails the comparisons as well.
    if (kex::num::parseDouble(childText(e, "latitude"), lat) &&
        kex::num::parseDouble(childText(e, "longitude"), lon) && lon >= -180.0 && lon <= 180.0 &&
        lat >= -90.0 && lat <= 90.0) {
        r.lon = lon;
        r.lat = lat;
    }
    r.source = 1;
    return r;
}

int readInt(const QString& text) {
    int value = 0;
    // Text that is no number counts as 0.
    return kex::num::parseInt(text.trimmed().toStdString(), value) ? value : 0;
}

// An image server's name as the reply gives it: a host with an optional
// port, nothing that would change the address's meaning.
bool plainServer(const std::string& server) {
    // A text such as "a@b" is refused, because it would name the host b with a user a. Brackets
    // and colons are let through for IPv6 addresses and ports. The cast to unsigned char is needed
    // since isalnum is undefined for negative values.
    for (const char c : server)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == ':' || c == '[' ||
              c == ']'))
            return false;
    return true;
}

}  // namespace

Locr* Locr::instance() {
    // C++ initialises a local static once, even when two threads arrive here together.
    static Locr client;
    return &client;
}

QString Locr::serviceBase() {
    QString base = LocalSettings::value(QStringLiteral("Web/PhotoService"),
                                        QStringLiteral("https://photos.lumicarta.de"))
                       .toString();
    while (base.endsWith(QLatin1Char('/'))) base.chop(1);
    return base;
}

void Locr::setClientName(const std::string& name) {
    std::lock_guard guard(lock_);
    clientName_ = name;
}

void Locr::setUser(const std::string& name) {
    std::lock_guard guard(lock_);
    user_ = name;
}

void Locr::setPassword(const std::string& password) {
    std::lock_guard guard(lock_);
    password_ = password;
}

int Locr::lastErrorCode() const { return t_errorCode; }

bool Locr::lastError(QString& message) const {
    if (t_errorCode == 0) {
        message = QStringLiteral("NoError");
        return false;
    }
    message = t_errorMessage;
    return true;
}

void Locr::setError(int code, const QString& message) {
    t_errorCode = code;
    t_errorMessage = message;
}

QString Locr::serverBase(const std::string& server) const {
    const QString base = serviceBase();
    // An empty or refused server name falls back to the service itself instead of failing the
    // request.
    if (server.empty() || !plainServer(server)) return base;
    const QUrl service(base);
    const QString host = QString::fromStdString(server);
    // For the service's own host the base is returned whole, which keeps a port or path given in
    // the setting. Another host gets only the service's scheme in front.
    if (host.compare(service.host(), Qt::CaseInsensitive) == 0) return base;
    return service.scheme() + QStringLiteral("://") + host;
}

// The reply body of a request to the service; empty unless the status is 200.
QByteArray Locr::textRequest(const QByteArray& method, const std::string& objectPath, const QByteArray& body,
                             const QByteArray& contentType) {
    const QUrl url(serviceBase() + QLatin1Char('/') + QString::fromStdString(objectPath));
    HttpsClient::Headers headers;
    // A GET passes no content type and goes out without these two headers.
    if (!contentType.isEmpty()) {
        headers.append({"Content-Type", contentType});
        headers.append({"Content-Length", QByteArray::number(body.size())});
    }
    const HttpsResult result = HttpsClient::send(method, url, body, headers, options(kXmlLimit));
    if (!result.ok() || result.status != 200) return {};
    return result.body;
}

void Locr::refreshAuthentication() {
    {
        std::lock_guard guard(lock_);
        // Without a stored password nothing is requested, and signature and token stay as they
        // are.
        if (password_.empty()) return;
    }
    // The request runs between two short locks. Holding the mutex over it would make the other
    // threads wait for as long as the network takes.
    const QByteArray signature = textRequest("GET", kSignaturePath);
    const std::string password = ConfigManager::instance()->getLocrPassword().toStdString();
    std::lock_guard guard(lock_);
    apiSignature_ = signature.toStdString();
    password_ = password;
    // The token is the MD5 of the password's hex MD5 followed by the signature, so it has to be
    // computed again whenever either changes. If the signature request failed, the signature is
    // empty here and ensureAuthentication tries again at the next query.
    authToken_ = md5Hex(md5Hex(password_) + apiSignature_);
}

void Locr::ensureAuthentication() {
    bool missing;
    {
        std::lock_guard guard(lock_);
        missing = apiSignature_.empty() || authToken_.empty();
    }
    // The lock must be free at this point: refreshAuthentication takes it itself, and a std::mutex
    // cannot be locked twice by one thread.
    if (missing) refreshAuthentication();
}

std::string Locr::queryPath(double lonMin, double latMin, double lonMax, double latMax, int count,
                            int start) {
    using kex::num::general;
    std::string path = std::string(kQueryPath) + "?&latitudemin=" + general(latMin, 6) +
                       "&longitudemin=" + general(lonMin, 6) + "&latitudemax=" + general(latMax, 6) +
                       "&longitudemax=" + general(lonMax, 6) + "&count=" + kex::num::integer(count) +
                       "&start=" + kex::num::integer(start) + "&locr=false";
    // Only the client name is shared, so the lock starts here. A caller must not hold it already.
    std::lock_guard guard(lock_);
    if (!clientName_.empty()) path += "&client=" + percent(clientName_);
    return path;
}

Locr::QueryResult Locr::readQueryReply(const QByteArray& reply, int count) {
    QueryResult result;
    QDomDocument doc;
    // The reply is sized by the request: a few elements of the frame and
    // those of at most `count` photos.
    const qint64 wanted = std::max(count, 0);
    // With a count of 100 the reply may have 64 + 100 * 64 = 6464 elements; a count of 20000 would
    // allow 1280064 and is held at 1000000. A negative count is treated as 0. The product is
    // formed in 64 bits, so a large count cannot overflow it.
    result.error = parseReply(reply, doc, std::min(kMaxReplyElements, 64 + wanted * MaxElementsPerPhoto));
    if (result.error != NoError) return result;
    result.parsed = true;
    const QDomElement root = doc.documentElement();
    if (root.attribute(QStringLiteral("status")) != QLatin1String("ok")) {
        // The code is BadReply as for broken XML, but parsed is already true. queryPhotos uses
        // that difference to leave the thread's last error alone.
        result.error = BadReply;
        return result;
    }
    result.statusOk = true;
    const QDomElement photos = root.firstChildElement(QStringLiteral("photos"));
    if (photos.isNull()) return result;
    // This finds photo elements at any depth below photos, in document order, and the service may
    // send more than were asked for; the surplus is not read.
    const QDomNodeList list = photos.elementsByTagName(QStringLiteral("photo"));
    const int taken = int(std::min<qint64>(list.size(), wanted));
    result.records.reserve(std::size_t(taken));
    for (int i = 0; i < taken; ++i) result.records.push_back(readPhoto(list.at(i).toElement()));
    result.ok = true;
    return result;
}

std::vector<Photo*> Locr::queryPhotos(double lonMin, double latMin, double lonMax, double latMax, int count,
                                      int start) {
    ensureAuthentication();
    const QueryResult reply =
        readQueryReply(textRequest("GET", queryPath(lonMin, latMin, lonMax, latMax, count, start)), count);
    // A well-formed reply that is not "ok" leaves the code as it was.
    if (reply.error == NoReply || (reply.error == BadReply && !reply.parsed)) setError(reply.error);
    std::vector<Photo*> photos;
    if (!reply.ok) return photos;
    photos.reserve(reply.records.size());
    for (const PhotoRecord& r : reply.records) {
        auto* photo = new Photo();
        photo->setRecord(r);
        photo->setInactive(false);
        photos.push_back(photo);
    }
    return photos;
}

bool Locr::queryPhotoRecords(double lonMin, double latMin, double lonMax, double latMax, int count, int start,
                             std::vector<PhotoRecord>& records) {
    ensureAuthentication();
    QueryResult reply =
        readQueryReply(textRequest("GET", queryPath(lonMin, latMin, lonMax, latMax, count, start)), count);
    // Here a well-formed reply with another status does set the error, unlike in queryPhotos.
    // Success sets nothing, so the code may still stem from an earlier call of this thread.
    if (reply.error != NoError) {
        setError(reply.error);
        return false;
    }
    if (!reply.ok) return false;
    // Records are added behind those already there, so a caller can collect several pages in one
    // vector. On failure the vector is unchanged.
    records.insert(records.end(), reply.records.begin(), reply.records.end());
    return true;
}

std::string Locr::mimeType(const std::string& fileName) {
    // The last dot of the whole path counts. For "/a.b/c" the ending is ".b/c", which matches
    // nothing and gives the general type.
    const std::size_t dot = fileName.rfind('.');
    if (dot == std::string::npos) return "application/octet-stream";
    std::string ext = fileName.substr(dot);
    for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (ext == ".jpe" || ext == ".jpg" || ext == ".jpeg" || ext == ".tiff" || ext == ".tif")
        return "image/jpeg";
    if (ext == ".png") return "image/png";
    if (ext == ".gif") return "image/gif";
    return "application/octet-stream";
}

std::string Locr::uploadFileName(const std::string& filePath) {
    const std::size_t slash = filePath.find_last_of("/\\");
    const std::string base = slash == std::string::npos ? filePath : filePath.substr(slash + 1);
    std::string name;
    // The name is placed between quotes in a header line of the upload: a quote would end it early
    // and a line break would start a new header. A path that ends in a slash gives an empty name.
    for (const char c : base)
        if (c != '"' && static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) name += c;
    return name;
}

Locr::UploadResult Locr::readUploadReply(const QByteArray& reply) {
    UploadResult result;
    QDomDocument doc;
    result.error = parseReply(reply, doc);
    if (result.error != NoError) return result;
    const QDomElement root = doc.documentElement();
    // Anything but "fail" counts as success, even a root element without a status.
    if (root.attribute(QStringLiteral("status")) != QLatin1String("fail")) {
        result.ok = true;
        return result;
    }
    const QDomElement error =
        root.firstChildElement(QStringLiteral("info")).firstChildElement(QStringLiteral("error"));
    if (!error.isNull()) {
        // This is the service's own number and shares the field with the client's codes. A "fail"
        // without an error element leaves NoError, so ok decides about success, not the code.
        result.error = readInt(error.attribute(QStringLiteral("code")));
        result.message = error.attribute(QStringLiteral("message"));
    }
    return result;
}

bool Locr::uploadPhoto(const std::string& caption, const std::string& filePath, double lon, double lat,
                       int privacy) {
    QFile file(QString::fromStdString(filePath));
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly)) {
        const qint64 size = file.size();
        if (size > 0) bytes = file.read(size);
        // A short read is discarded whole, so a truncated picture is never sent. It then ends as
        // FileUnreadable, like an empty file.
        if (bytes.size() < size) bytes.clear();
    }
    if (bytes.isEmpty()) {
        setError(FileUnreadable);
        return false;
    }
    QByteArray body;
    body.reserve(bytes.size() + 512);
    body += kDelimiter;
    body += "\nContent-Disposition: form-data; name=\"file\"; filename=\"";
    body += QByteArray::fromStdString(uploadFileName(filePath));
    body += "\"\nContent-Type: ";
    body += QByteArray::fromStdString(mimeType(filePath));
    body += "\nContent-Transfer-Encoding: binary\n\n";
    body += bytes;
    body += "\n";
    body += kDelimiter;
    body += "--";

    // Each upload asks for a fresh signature, and only after the file was read, so an unreadable
    // file costs no request.
    refreshAuthentication();
    std::string path;
    {
        const std::string user = ConfigManager::instance()->getLocrUser().toStdString();
        std::lock_guard guard(lock_);
        // The configured name replaces whatever setUser stored before.
        user_ = user;
        using kex::num::general;
        // The token goes in without percent encoding because it consists of hex digits only; the
        // other texts may hold characters such as & that would split the query.
        path = std::string(kUploadPath) + "?auth_user_name=" + percent(user_) +
               "&api_signature=" + percent(apiSignature_) + "&auth_token=" + authToken_ +
               "&privacy=" + kex::num::integer(privacy) + "&caption=" + percent(caption) +
               "&latitude=" + general(lat, 6) + "&longitude=" + general(lon, 6);
        if (!clientName_.empty()) path += "&client=" + percent(clientName_);
    }
    const UploadResult reply = readUploadReply(
        textRequest("POST", path, body, QByteArray("multipart/form-data; boundary=") + kBoundary));
    // Called after success too, which clears an older error of this thread.
    setError(reply.error, reply.message);
    return reply.ok;
}

QByteArray Locr::downloadData(const std::string& path, const std::string& server, qint64 maxBytes) {
    // No slash is put between the two parts, so the path has to bring its own.
    const QUrl url(serverBase(server) + QString::fromStdString(path));
    const HttpsResult result = HttpsClient::send("GET", url, {}, {}, options(maxBytes));
    if (!result.ok() || result.status != 200) return {};
    return result.body;
}

int Locr::availableSizes(const std::string& basePath, const std::string& ext, const std::string& server) {
    static const char* const kSuffixes[] = {"_S.", "_M.", "_L.", "."};
    const QString base = serverBase(server);
    int mask = 0;
    for (int i = 0; i < 4; ++i) {
        // The extension comes without a dot, as the suffixes end in one: "/p/17" and "jpg" give
        // "/p/17_S.jpg" first and "/p/17.jpg" last.
        const QUrl url(base + QString::fromStdString(basePath + kSuffixes[i] + ext));
        // Only the status counts: the body is refused at its first block.
        const HttpsResult result = HttpsClient::send("GET", url, {}, {}, options(kImageLimit),
                                                     [](const QByteArray&) { return false; });
        // The bit follows the place in kSuffixes, so reordering that list changes the meaning of
        // the mask. Small, large and original together give 1 + 4 + 8 = 13. ok() is not asked,
        // because the transfer is broken off on purpose.
        if (result.status == 200) mask |= 1 << i;
    }
    return mask;
}
