#include "GPSModels/GarminDrive.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "GPSModels/GarminBlocks.h"
#include "GPSModels/GarminGpx.h"
#include "UtilsLib/CappedXmlReader.h"
#include "UtilsLib/FileNameSanitiser.h"

namespace {

QString text(const char* source) { return QCoreApplication::translate("GarminGPS", source); }

// File systems that are no drive (kernel views, network shares, which a
// look into could stall): never searched for a unit.
bool searchable(const QByteArray& type) {
    static const char* const skipped[] = {
        "proc",     "sysfs",     "cgroup",  "cgroup2", "devpts",   "devtmpfs",    "mqueue",   "securityfs",
        "debugfs",  "tracefs",   "pstore",  "bpf",     "configfs", "fusectl",     "hugetlbfs", "autofs",
        "binfmt_misc", "nfs",    "nfs4",    "cifs",    "smb3",     "smbfs",       "fuse.sshfs", "9p",
        "rpc_pipefs", "nsfs",    "efivarfs", "selinuxfs", "ramfs"};
    for (const char* s : skipped)
        if (type == s) return false;
    return true;
}

// A field of /proc/self/mounts: blanks, tabs, line feeds and backslashes
// come as three octal digits after a backslash.
QString unescape(const QByteArray& field) {
    QByteArray out;
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            const QByteArray digits = field.mid(i + 1, 3);
            bool ok = false;
            const int v = digits.toInt(&ok, 8);
            if (ok && digits.size() == 3 && v < 256) {
                out.append(char(v));
                i += 3;
                continue;
            }
        }
        out.append(field[i]);
    }
    return QFile::decodeName(out);
}

// The entry of the folder with this name, any case (FAT keeps the case it
// was given); empty when there is none. A link counts as an entry even when
// it leads nowhere (or to itself), so that it is refused as a link.
QString entry(const QString& folder, const QString& name) {
    if (folder.isEmpty()) return QString();
    const QString exact = folder + QLatin1Char('/') + name;
    const QFileInfo info(exact);
    if (info.exists() || info.isSymLink()) return exact;
    const QStringList names =
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& n : names)
        if (n.compare(name, Qt::CaseInsensitive) == 0) return folder + QLatin1Char('/') + n;
    return QString();
}

bool isUnit(const QString& mount) {
    const QString garmin = entry(mount, QStringLiteral("Garmin"));
    if (garmin.isEmpty() || !QFileInfo(garmin).isDir()) return false;
    const QFileInfo device(entry(garmin, QStringLiteral("GarminDevice.xml")));
    return device.exists() && device.isFile();
}

// The regular GPX files of a folder in name order (links are not followed:
// a unit's drive has none).
QStringList gpxFiles(const QString& folder) {
    QStringList out;
    if (folder.isEmpty()) return out;
    QDir dir(folder);
    const QFileInfoList infos = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::Name);
    for (const QFileInfo& info : infos)
        if (info.suffix().compare(QLatin1String("gpx"), Qt::CaseInsensitive) == 0 && !info.isSymLink())
            out << info.filePath();
    return out;
}

// The reason of a failed system call as the user reads it.
QString writeProblem(int error) {
    switch (error) {
        case EROFS:
            return text("Das Garmin-GPS ist schreibgeschützt.");
        case ENOSPC:
        case EDQUOT:
            return text("Auf dem Garmin-GPS ist nicht genug Platz frei.");
        case EACCES:
        case EPERM:
            return text("Auf dem Garmin-GPS darf nicht geschrieben werden.");
        default:
            return text("Die Datei konnte nicht auf das Garmin-GPS geschrieben werden (%1).")
                .arg(QString::fromLocal8Bit(std::strerror(error)));
    }
}

bool writeAll(int fd, const QByteArray& bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            return false;
        }
        done += n;
    }
    return true;
}

// Renames without replacing; EEXIST when the target is taken.
int renameNew(const QByteArray& from, const QByteArray& to) {
#ifdef SYS_renameat2
    if (::syscall(SYS_renameat2, AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), 1u /* NOREPLACE */) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
#endif
    // A file system without the flag: the name is checked first (one writer
    // per unit, the program).
    struct stat st {};
    if (::lstat(to.constData(), &st) == 0) return EEXIST;
    return ::rename(from.constData(), to.constData()) == 0 ? 0 : errno;
}

// The file name of a block's first name: the whole name made safe, without
// a leading dot; ".gpx" (and a number when taken) is added. File systems
// take 255 characters (FAT) or bytes (the others): a name is cut only when
// its UTF-8 form would pass 240 bytes.
QString fileNameFor(const QString& name) {
    QString base = sanitiseFileName(name.isEmpty() ? QStringLiteral("Glidora") : name);
    while (base.startsWith(QLatin1Char('.'))) base.remove(0, 1);
    while (base.toUtf8().size() > 240) base.chop(1);
    base = base.trimmed();
    if (base.isEmpty()) base = QStringLiteral("Glidora");
    return base;
}

// Writes the document as a new file "<base>.gpx" (or "<base>_<n>.gpx") in
// the folder: the path, or empty with errno set.
QString writeNewFile(const QString& folder, const QString& base, const QByteArray& document) {
    const QByteArray dir = QFile::encodeName(folder);
    if (::mkdir(dir.constData(), 0777) != 0 && errno != EEXIST) return QString();
    // The temporary file takes the user's umask like any other file made.
    QByteArray temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = dir + "/.glidora-" + QByteArray::number(QRandomGenerator::global()->generate64(), 36) + ".tmp";
        fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) return QString();
    }
    if (fd < 0) return QString();
    const auto discard = [&] {
        const int saved = errno;
        ::unlink(temp.constData());
        errno = saved;
    };
    if (!writeAll(fd, document) || ::fsync(fd) != 0) {
        const int saved = errno;
        ::close(fd);
        errno = saved;
        discard();
        return QString();
    }
    if (::close(fd) != 0) {
        discard();
        return QString();
    }
    for (int n = 0; n < 10'000; ++n) {
        const QString name = n == 0 ? base + QStringLiteral(".gpx") : QStringLiteral("%1_%2.gpx").arg(base).arg(n);
        const QString target = folder + QLatin1Char('/') + name;
        const int error = renameNew(temp, QFile::encodeName(target));
        if (error == EEXIST) continue;
        if (error != 0) {
            errno = error;
            discard();
            return QString();
        }
        // The new name itself reaches the drive.
        const int d = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (d >= 0) {
            ::fsync(d);
            ::close(d);
        }
        return target;
    }
    errno = EEXIST;
    discard();
    return QString();
}

QString linkProblem(const QString& unit, const QString& path) {
    return text("„%1“ auf dem Garmin-GPS ist ein symbolischer Link. Links führen vom Gerät weg und werden "
                "nicht verfolgt.")
        .arg(QDir(unit).relativeFilePath(path));
}

}  // namespace

GarminDriveTransport::Folder GarminDriveTransport::folderOf(const QString& unit, const QString& relative,
                                                             bool create) {
    Folder out;
    out.unitFound = !unit.isEmpty();
    if (!out.unitFound) return out;
    QString at = unit;
    for (const QString& step : relative.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        QString next = entry(at, step);
        if (!next.isEmpty() && QFileInfo(next).isSymLink()) {
            out.problem = linkProblem(unit, next);
            return out;
        }
        if (next.isEmpty()) {
            if (!create) return out;
            next = at + QLatin1Char('/') + step;
            const QByteArray name = QFile::encodeName(next);
            if (::mkdir(name.constData(), 0777) != 0 && errno != EEXIST) {
                out.problem = writeProblem(errno);
                return out;
            }
        }
        if (!QFileInfo(next).isDir()) {
            out.problem = text("„%1“ auf dem Garmin-GPS ist kein Ordner.").arg(QDir(unit).relativeFilePath(next));
            return out;
        }
        at = next;
    }
    out.path = at;
    return out;
}

GarminDriveTransport::Folder GarminDriveTransport::unitFolder(const QString& relative, bool create) {
    const QStringList units = unitFolders();
    return folderOf(units.isEmpty() ? QString() : units.front(), relative, create);
}

GarminDriveTransport::GarminDriveTransport() = default;
GarminDriveTransport::~GarminDriveTransport() = default;

QStringList GarminDriveTransport::mountPoints() {
    if (qEnvironmentVariableIsSet("GLIDORA_GARMIN_MOUNTS"))
        return qEnvironmentVariable("GLIDORA_GARMIN_MOUNTS").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    QStringList out;
    QFile mounts(QStringLiteral("/proc/self/mounts"));
    if (!mounts.open(QIODevice::ReadOnly)) return out;
    // A mount table is a few kilobytes; a megabyte is more than any holds.
    const QByteArray table = mounts.read(qint64(1) << 20);
    for (const QByteArray& line : table.split('\n')) {
        const QList<QByteArray> f = line.split(' ');
        if (f.size() < 3 || !searchable(f[2])) continue;
        out << unescape(f[1]);
    }
    return out;
}

QStringList GarminDriveTransport::unitFolders() {
    QStringList out;
    for (const QString& mount : mountPoints())
        if (isUnit(mount)) out << mount;
    return out;
}

signed char GarminDriveTransport::grm_find_drive() {
    problem_.clear();
    handedOut_ = unitFolders().isEmpty() ? 0 : 1;
    return handedOut_;
}

QString GarminDriveTransport::unitOf(int address) {
    if (address <= 0 || address != handedOut_) return QString();
    const QStringList units = unitFolders();
    return address <= units.size() ? units.at(address - 1) : QString();
}

const char* GarminDriveTransport::keep(QByteArray block, qsizetype* length) {
    auto owned = std::make_unique<QByteArray>(std::move(block));
    const char* data = owned->constData();
    if (length) *length = owned->size();
    blocks_[data] = std::move(owned);
    return data;
}

void GarminDriveTransport::grm_free(const char* block) { blocks_.erase(block); }

bool GarminDriveTransport::unitFiles(const QString& unit, QStringList& files, std::vector<FileMark>& marks,
                                     qint64& totalBytes) {
    const Folder gpx = folderOf(unit, QStringLiteral("Garmin/GPX"), false);
    const Folder current = folderOf(unit, QStringLiteral("Garmin/GPX/Current"), false);
    const Folder archive = folderOf(unit, QStringLiteral("Garmin/GPX/Archive"), false);
    for (const Folder* f : {&gpx, &current, &archive})
        if (!f->problem.isEmpty()) {
            problem_ = f->problem;
            return false;
        }
    if (!current.path.isEmpty()) {
        const QString file = entry(current.path, QStringLiteral("Current.gpx"));
        if (!file.isEmpty() && QFileInfo(file).isFile() && !QFileInfo(file).isSymLink()) files << file;
    }
    files << gpxFiles(archive.path) << gpxFiles(gpx.path);
    if (files.size() > limits.maxFiles) {
        problem_ = text("Auf dem Garmin-GPS liegen mehr als %1 GPX-Dateien.").arg(QLocale().toString(limits.maxFiles));
        return false;
    }
    // The files as they are now: a read of another kind that finds them
    // unchanged takes what the last parse kept instead of parsing again.
    totalBytes = 0;
    for (const QString& file : files) {
        const QFileInfo info(file);
        marks.push_back({file, info.size(), info.lastModified().toMSecsSinceEpoch()});
        totalBytes += std::max<qint64>(0, info.size());
    }
    return true;
}

const char* GarminDriveTransport::read(int address, Kind kind, qsizetype* length) {
    problem_.clear();
    if (length) *length = 0;
    const QString unit = unitOf(address);
    if (unit.isEmpty()) return nullptr;
    QStringList files;
    std::vector<FileMark> marks;
    qint64 totalBytes = 0;
    if (!unitFiles(unit, files, marks, totalBytes)) return nullptr;
    const int k = int(kind);
    if (!cache_ || cache_->unit != unit || cache_->marks != marks || !cache_->available[k])
        if (!parseWhole(unit, files, marks, totalBytes)) return nullptr;
    Parsed& c = *cache_;
    const char* block = nullptr;
    switch (kind) {
        case Kind::Tracks:
            // A unit without tracks answers the empty block.
            block = c.content.tracks.empty() ? keep(QByteArray(1, '\0'), length)
                                             : keep(GarminBlocks::unitTracksBlock(c.content.tracks), length);
            c.content.tracks = {};
            break;
        case Kind::Routes:
            block = c.content.routes.empty() ? keep(QByteArray(1, '\0'), length)
                                             : keep(GarminBlocks::routesBlock(c.content.routes, 0, false), length);
            c.content.routes = {};
            break;
        case Kind::Waypoints:
            block = keep(GarminBlocks::waypointsBlock(c.content.waypoints), length);
            c.content.waypoints = {};
            break;
    }
    c.available[k] = false;
    return block;
}

bool GarminDriveTransport::refusedBefore(const QString& unit, const std::vector<FileMark>& marks) {
    if (!cache_ || cache_->unit != unit || cache_->marks != marks || cache_->refusal.isEmpty()) return false;
    problem_ = cache_->refusal;
    return true;
}

void GarminDriveTransport::rememberRefusal(const QString& unit, const std::vector<FileMark>& marks) {
    // A cancelled read may be asked for again; files that failed fail the
    // same way until they change.
    if (cancelled_ || problem_.isEmpty()) return;
    auto refused = std::make_unique<Parsed>();
    refused->unit = unit;
    refused->marks = marks;
    refused->available = {false, false, false};
    refused->refusal = problem_;
    cache_ = std::move(refused);
}

bool GarminDriveTransport::parseWhole(const QString& unit, const QStringList& files,
                                      const std::vector<FileMark>& marks, qint64 totalBytes) {
    if (refusedBefore(unit, marks)) return false;
    cache_.reset();
    auto parsed = std::make_unique<Parsed>();
    parsed->unit = unit;
    parsed->marks = marks;
    if (!parse(unit, files, totalBytes, parsed->content)) {
        rememberRefusal(unit, marks);
        return false;
    }
    GarminGpx::Content& c = parsed->content;
    parsed->counts = {qint64(c.tracks.size()), qint64(c.routes.size()), qint64(c.waypoints.size())};
    // What was read is kept for the other kinds; many track points only
    // while they are few enough to keep (a read of routes or waypoints does
    // not hold a unit's tracks for good).
    qint64 trackPoints = 0;
    for (const GPSTrack& t : c.tracks) trackPoints += qint64(t.points.size());
    if (trackPoints > limits.keptTrackPoints) {
        c.tracks = {};
        parsed->available[int(Kind::Tracks)] = false;
    }
    cache_ = std::move(parsed);
    return true;
}

int GarminDriveTransport::countRecords(int address, int kind) {
    problem_.clear();
    if (kind < 0 || kind > 2) return -1;
    const QString unit = unitOf(address);
    if (unit.isEmpty()) return -1;
    QStringList files;
    std::vector<FileMark> marks;
    qint64 totalBytes = 0;
    if (!unitFiles(unit, files, marks, totalBytes)) return -1;
    // The counts of the last parse while the files are unchanged; else one
    // parse counts all three and keeps what it read for the reads.
    if (!cache_ || cache_->unit != unit || cache_->marks != marks || cache_->counts[size_t(kind)] < 0)
        if (!parseWhole(unit, files, marks, totalBytes)) return -1;
    return int(std::min<qint64>(cache_->counts[size_t(kind)], std::numeric_limits<int>::max()));
}

namespace {

// A point as the unit's track block carries it: always a height (0 without
// one), a heart rate above 0 and a cadence between 0 and 255 only, the time
// in the local time of the computer.
class UnitPoints {
public:
    void operator()(GPSTrackPoint& p) {
        if (!p.hasAltitude) {
            p.altitude = 0;
            p.hasAltitude = true;
        }
        p.hasHeartRate = p.hasHeartRate && p.heartRate > 0;
        p.hasCadence = p.hasCadence && p.cadence > 0 && p.cadence < 255;
        if (p.hasTime) p.setTime(local(p.time()));
    }

private:
    // Asking the system for the local offset costs microseconds: it is
    // asked once per hour of the points, an hour with a change of the
    // offset point by point.
    QDateTime local(const QDateTime& t) {
        if (!t.isValid()) return t;
        const qint64 ms = t.toMSecsSinceEpoch();
        const qint64 hour = ms >= 0 ? ms / 3'600'000 : (ms - 3'599'999) / 3'600'000;
        if (hour != hour_) {
            hour_ = hour;
            const int atStart = QDateTime::fromMSecsSinceEpoch(hour * 3'600'000).offsetFromUtc();
            const int atEnd = QDateTime::fromMSecsSinceEpoch(hour * 3'600'000 + 3'599'999).offsetFromUtc();
            plain_ = atStart == atEnd;
            offset_ = atStart;
        }
        if (!plain_) return t.toLocalTime();
        return offset_ == 0 ? t.toUTC() : t.toOffsetFromUtc(offset_);
    }

    qint64 hour_ = std::numeric_limits<qint64>::min();
    bool plain_ = false;
    int offset_ = 0;
};

}  // namespace

int GarminDriveTransport::readTracks(int address, const GPSTrackSink& take) {
    problem_.clear();
    const QString unit = unitOf(address);
    if (unit.isEmpty()) return 0;
    QStringList files;
    std::vector<FileMark> marks;
    qint64 totalBytes = 0;
    if (!unitFiles(unit, files, marks, totalBytes)) return 0;
    if (refusedBefore(unit, marks)) return 0;
    const auto cancelled = [this] {
        problem_ = QCoreApplication::translate("GPSModels", "Die Übertragung wurde abgebrochen.");
        return 0;
    };
    const int k = int(Kind::Tracks);
    UnitPoints unitPoint;
    const auto hand = [&](GPSTrack& track, const std::function<bool(qint64, qint64)>& step) {
        if (track.name.isEmpty()) track.name = QStringLiteral("Track");
        for (GPSTrackPoint& p : track.points) unitPoint(p);
        return take(track, step);
    };
    // Each file's tracks go to the taker as soon as the file is read and
    // are freed then; its routes and waypoints are kept for their reads.
    bool stopped = false;
    qint64 handed = 0;
    const auto each = [&](std::vector<GPSTrack>& tracks, const std::function<bool(qint64, qint64)>& step) {
        handed += qint64(tracks.size());
        // Each track takes its points' part of the file's steps.
        qint64 all = 0, before = 0;
        for (const GPSTrack& t : tracks) all += qint64(t.points.size());
        for (GPSTrack& t : tracks) {
            const qint64 n = qint64(t.points.size());
            const auto part = [&](qint64 d, qint64 of) {
                const qint64 at = of > 0 ? before + qint64(double(n) * double(std::clamp<qint64>(d, 0, of)) / double(of))
                                         : before;
                return step(at, all);
            };
            const bool ok = hand(t, part);
            before += n;
            if (!ok) {
                stopped = true;
                return false;
            }
            t = GPSTrack();
        }
        return true;
    };
    if (cache_ && cache_->unit == unit && cache_->marks == marks && cache_->available[k]) {
        // What a read of routes or waypoints kept.
        std::vector<GPSTrack> tracks = std::move(cache_->content.tracks);
        cache_->content.tracks = {};
        cache_->available[k] = false;
        const auto step = [this](qint64 done, qint64 total) { return !progress || progress(done, total); };
        if (!each(tracks, step)) return problem_.isEmpty() ? cancelled() : 0;
        return 1;
    }
    cache_.reset();
    auto parsed = std::make_unique<Parsed>();
    parsed->unit = unit;
    parsed->marks = marks;
    parsed->available[k] = false;
    if (!parse(unit, files, totalBytes, parsed->content, each)) {
        if (stopped && problem_.isEmpty()) cancelled();
        if (!stopped) rememberRefusal(unit, marks);
        return 0;
    }
    parsed->counts = {handed, qint64(parsed->content.routes.size()), qint64(parsed->content.waypoints.size())};
    cache_ = std::move(parsed);
    return 1;
}

bool GarminDriveTransport::parse(const QString& unit, const QStringList& files, qint64 totalBytes,
                                 GarminGpx::Content& content, const FileTracks& tracksOfFile) {
    qint64 total = 0, done = 0, points = 0;
    // With a taker of each file's tracks, the parse of a file fills the
    // first part of its share of the progress and the taker the rest.
    const double parseShare = tracksOfFile ? 0.8 : 1.0;
    XmlCaps caps;
    caps.maxDepth = 64;
    cancelled_ = false;
    const auto tell = [this](qint64 at, qint64 of) {
        if (!progress || progress(at, of)) return true;
        problem_ = QCoreApplication::translate("GPSModels", "Die Übertragung wurde abgebrochen.");
        cancelled_ = true;
        return false;
    };
    if (!tell(0, totalBytes)) return false;
    if (!pointsWithinCap(files, totalBytes, [&tell, totalBytes] { return tell(0, totalBytes); })) return false;
    for (const QString& file : files) {
        const qint64 cap = std::min(limits.maxFileBytes, limits.maxTotalBytes - total);
        QByteArray bytes;
        XmlReadResult r = readCappedBytes(file, cap, bytes);
        QString why;
        bool stopped = false;
        if (r.ok()) {
            total += bytes.size();
            caps.maxBytes = cap;
            // Within a file the points tell how far it is (a point of a
            // unit's GPX takes about 150 bytes).
            const qint64 size = bytes.size();
            const GarminGpx::PointProgress pointsRead = [&](qint64 n) {
                return tell(std::min(totalBytes, done + qint64(double(std::min(size - 1, n * 150)) * parseShare)),
                            totalBytes);
            };
            GarminGpx::Content file;
            if (!GarminGpx::read(bytes, caps, limits.maxPoints, file, &why, pointsRead, &stopped, points)) {
                r.error = XmlReadError::Malformed;
            } else {
                bytes = QByteArray();
                points += file.points();
                for (GPSRoute& rt : file.routes) content.routes.push_back(std::move(rt));
                for (GPSWaypoint& w : file.waypoints) content.waypoints.push_back(std::move(w));
                if (tracksOfFile) {
                    const qint64 from = done + qint64(double(size) * parseShare);
                    const auto step = [&](qint64 d, qint64 of) {
                        const double part = of > 0 ? double(std::clamp<qint64>(d, 0, of)) / double(of) : 1.0;
                        return tell(std::min(totalBytes, from + qint64(double(done + size - from) * part)),
                                    totalBytes);
                    };
                    if (!tracksOfFile(file.tracks, step)) return false;
                } else {
                    for (GPSTrack& t : file.tracks) content.tracks.push_back(std::move(t));
                }
            }
            done += size;
        } else {
            why = GarminGpx::readerProblem(r);
        }
        if (stopped) return false;
        if (!r.ok()) {
            const QString name = QDir(unit).relativeFilePath(file);
            problem_ = r.error == XmlReadError::TooLarge
                           ? text("Die Datei %1 des Garmin-GPS ist zu groß.").arg(name)
                           : text("Die Datei %1 des Garmin-GPS kann nicht gelesen werden: %2.").arg(name, why);
            return false;
        }
        if (!tell(std::min(done, totalBytes), totalBytes)) return false;
    }
    return true;
}

bool GarminDriveTransport::pointsWithinCap(const QStringList& files, qint64 totalBytes,
                                           const std::function<bool()>& goOn) {
    // A point element takes at least this many bytes: files smaller than
    // the cap's worth of them cannot hold too many.
    constexpr qint64 kLeastPointBytes = 20;
    if (totalBytes / kLeastPointBytes <= limits.maxPoints) return true;
    qint64 total = 0, points = 0;
    for (const QString& file : files) {
        if (!goOn()) return false;
        const qint64 cap = std::min(limits.maxFileBytes, limits.maxTotalBytes - total);
        QByteArray bytes;
        // A file that cannot be read is told by the parse, naming it.
        if (!readCappedBytes(file, cap, bytes).ok()) return true;
        total += bytes.size();
        points += GarminGpx::countPointElements(bytes);
        if (points > limits.maxPoints) {
            problem_ = text("Auf dem Garmin-GPS liegen mehr als %1 Punkte (Tracks, Routen und Wegpunkte "
                            "zusammen), mehr werden nicht gelesen.")
                           .arg(QLocale().toString(limits.maxPoints));
            return false;
        }
    }
    return true;
}

const char* GarminDriveTransport::grm_read_tr3(int address, qsizetype* length) {
    return read(address, Kind::Tracks, length);
}
const char* GarminDriveTransport::grm_read_rte(int address, qsizetype* length) {
    return read(address, Kind::Routes, length);
}
const char* GarminDriveTransport::grm_read_wp(int address, qsizetype* length) {
    return read(address, Kind::Waypoints, length);
}

int GarminDriveTransport::write(int address, Kind kind, const char* block, qsizetype length) {
    problem_.clear();
    const QString unit = unitOf(address);
    if (unit.isEmpty()) return 0;
    std::vector<GPSTrack> tracks;
    std::vector<GPSRoute> routes;
    std::vector<GPSWaypoint> waypoints;
    GarminBlocks::ReadResult r = GarminBlocks::ReadResult::Incomplete;
    QString first;
    switch (kind) {
        case Kind::Tracks:
            r = GarminBlocks::readSentTracks(block, length, tracks);
            if (!tracks.empty()) first = tracks.front().name;
            break;
        case Kind::Routes:
            r = GarminBlocks::readRoutes(block, length, routes);
            if (!routes.empty()) first = routes.front().name;
            break;
        case Kind::Waypoints:
            r = GarminBlocks::readWaypoints(block, length, waypoints);
            if (!waypoints.empty()) first = waypoints.front().name();
            break;
    }
    // Nothing to send is nothing to write (the unit takes the empty list).
    if (r == GarminBlocks::ReadResult::Empty) return 1;
    if (r != GarminBlocks::ReadResult::Ok) {
        problem_ = text("Die Daten für das Garmin-GPS sind unvollständig.");
        return 0;
    }
    if (tracks.empty() && routes.empty() && waypoints.empty()) return 1;
    // The files stay on the unit: a link on the way is not followed.
    const Folder gpx = folderOf(unit, QStringLiteral("Garmin/GPX"), true);
    if (gpx.path.isEmpty()) {
        problem_ = gpx.problem;
        return 0;
    }
    const QString path = writeNewFile(gpx.path, fileNameFor(first), GarminGpx::write(tracks, routes, waypoints));
    if (path.isEmpty()) {
        problem_ = writeProblem(errno);
        return 0;
    }
    lastWritten_ = path;
    return 1;
}

int GarminDriveTransport::grm_write_tr(int address, const char* block, qsizetype length) {
    return write(address, Kind::Tracks, block, length);
}
int GarminDriveTransport::grm_write_rte(int address, const char* block, qsizetype length) {
    return write(address, Kind::Routes, block, length);
}
int GarminDriveTransport::grm_write_wp(int address, const char* block, qsizetype length) {
    return write(address, Kind::Waypoints, block, length);
}
