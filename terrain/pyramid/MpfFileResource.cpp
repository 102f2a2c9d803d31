/*
 * Loads a pyramid description into plain members and, on demand, builds an image reader over its
 * segments from them. openByName clears everything, records the name and runs readMpf, which
 * collects keys and lets checkMpf decide whether enough was found. Names are kept twice, as
 * written and as resolved, so that setBaseDirectory can resolve them again later. regionReader_ is
 * created and dropped under its own lock, and unload drops it before clearing the names.
 */
#include "terrain/pyramid/MpfFileResource.h"

#include "geometry/core/NumberText.h"
#include "terrain/core/BuiltinKeys.h"
#include "terrain/core/DataPath.h"
#include "terrain/pyramid/KeyFileLexer.h"
#include "terrain/pyramid/PyramidRegionReader.h"

CMpfFileResource::CMpfFileResource() { reset(); }
CMpfFileResource::~CMpfFileResource() = default;

// The pointer handed out by regionReader is owned by regionReader_, so it dangles once this has
// run.
void CMpfFileResource::dropRegionReader() {
    std::lock_guard guard(regionReaderLock_);
    regionReader_.reset();
}

// Builds the reader on the first call and returns the same one afterwards, so threads matters only
// when it is built. The resource keeps ownership. Null means no base name, parts not above 0, or a
// failed open; a failure is not remembered, so the next call tries again.
CImageFileResource* CMpfFileResource::regionReader(int threads) {
    std::lock_guard guard(regionReaderLock_);
    if (regionReader_) return regionReader_.get();
    if (baseWord_.empty() || parts_[0] <= 0 || parts_[1] <= 0) return nullptr;
    PyramidLayout l;
    // A relative base name counts from the description's folder, never from
    // the working folder.
    l.baseName = baseDirectory_.empty() ? resolveDataPath(folderOf(filePath()), baseWord_) : baseName_;
    l.enciphered = flag(kFileEncrypted);
    l.extension = segmentExtension(fileFormat_, l.enciphered);
    l.password = password_;
    l.rowsScrambled = flag(kRowsScrambled);
    l.width = resolution_[0];
    l.height = resolution_[1];
    l.columns = parts_[0];
    l.rows = parts_[1];
    l.offsetColumn = offset_[0];
    l.offsetRow = offset_[1];
    l.maxLevel = maxLevel_;
    auto reader = std::make_unique<CImageFileResourcePyramid>(std::move(l));
    FileOpenRequest request;
    request.fileName = fileName();
    request.threadCount = threads;
    if (!reader->open(request)) return nullptr;
    regionReader_ = std::move(reader);
    return regionReader_.get();
}

// Zero stands for a missing key in checkMpf, so the numbers must start at 0. The region reader is
// not touched here; release and openByName drop it through unload first.
void CMpfFileResource::reset() {
    CFileResource::reset();
    flags_ = 0;
    password_.clear();
    baseName_.clear();
    baseWord_.clear();
    baseDirectory_.clear();
    mode_.clear();
    lowResPicture_.clear();
    lowResWord_.clear();
    for (int i = 0; i < 4; ++i) splitNames_[i].clear(), splitWords_[i].clear();
    resolution_[0] = resolution_[1] = size_[0] = size_[1] = 0;
    parts_[0] = parts_[1] = offset_[0] = offset_[1] = 0;
    createLowRes_ = fileFormat_ = maxLevel_ = 0;
    area_.area = TexMapArea();
    boxes_.clear();
}

void CMpfFileResource::release() {
    dropRegionReader();
    CFileResource::release();
    unload();
    reset();
}

// The words as read and the numbers stay; reset clears those.
void CMpfFileResource::unload() {
    dropRegionReader();
    baseName_.clear();
    baseDirectory_.clear();
    password_.clear();
    lowResPicture_.clear();
    mode_.clear();
    for (auto& s : splitNames_) s.clear();
}

int64_t CMpfFileResource::memorySize() const {
    int64_t n = int64_t(fileName().size() + baseDirectory_.size() + baseName_.size() + password_.size() +
                        lowResPicture_.size() + mode_.size());
    for (const auto& s : splitNames_) n += int64_t(s.size());
    return n;
}

std::string CMpfFileResource::toString() const { return "MpfFileResource " + CBaseResource::toString(); }

bool CMpfFileResource::open(const FileOpenRequest& request) { return openByName(request.fileName); }

// reset also clears the base directory, so setBaseDirectory has to be called after opening to take
// effect.
bool CMpfFileResource::openByName(const std::string& name) {
    unload();
    reset();
    setFileName(name);
    return readMpf();
}

// Works from the words as read, not from the resolved names, so a second call replaces the earlier
// directory instead of stacking on it.
void CMpfFileResource::setBaseDirectory(const std::string& directory) {
    baseDirectory_ = directory;
    baseName_ = apply(baseWord_);
    if (!lowResWord_.empty()) lowResPicture_ = apply(lowResWord_);
    for (int i = 0; i < 4; ++i)
        if (!splitWords_[i].empty()) splitNames_[i] = apply(splitWords_[i]);
}

// Unlike readMpfHeader, this goes on after [BBOXES], keeps the first box only and passes over
// unknown lines without a warning.
bool CMpfFileResource::readMpf() {
    std::string text;
    if (!KeyFileLexer::readFile(fileName(), text)) {
        setError("couldn't open MPF file %s.", fileName().c_str());
        return false;
    }
    KeyFileLexer in(std::move(text), 255);
    std::string line, word;
    int number = 0;
    bool firstBoxPending = false;
    while (in.nextLine(line)) {
        if (isCommentLine(line)) continue;
        bool ok = true;
        if (firstBoxPending && line[0] == '(') {
            // The first box after "[BBOXES]": its two points start here.
            firstBoxPending = false;
            std::string second;
            P3D a, b;
            if (in.nextLine(second)) {
                // nextLine has already moved past the first point, so both lines are joined in a
                // small lexer of their own. The pending flag is cleared before, so an unreadable
                // pair is not retried and later box lines end up as unknown lines.
                KeyFileLexer pair(line + "\n" + second + "\n", 255);
                if (pair.point(a) && pair.point(b)) boxes_.push_back(BBox3D(a, b));
            }
            continue;
        }
        if (line == "[BASENAME]") {
            if ((ok = in.word(word))) {
                baseWord_ = normalizeSeparators(word);
                baseName_ = apply(baseWord_);
            }
        } else if (line == "[PASSWORD]") {
            // A word under three characters is read and ignored: ok stays true, so reading goes on
            // with the password and flag unchanged.
            if ((ok = in.word(word)) && word.size() >= 3) {
                password_ = word;
                flags_ |= kEnciphered;
            }
        } else if (line == "[FILE ENCRYPTED]") {
            password_ = terrain_keys::descriptionPassword();
            flags_ |= kEnciphered | kFileEncrypted;
        } else if (line == "[LOWRESPIC]") {
            if ((ok = in.word(word))) {
                lowResWord_ = normalizeSeparators(word);
                lowResPicture_ = apply(lowResWord_);
            }
        } else if (line == "[RESOLUTION]") {
            ok = in.integer(resolution_[0]) && in.integer(resolution_[1]);
        } else if (line == "[SIZE]") {
            ok = in.integer(size_[0]) && in.integer(size_[1]);
        } else if (line == "[PARTS]") {
            ok = in.integer(parts_[0]) && in.integer(parts_[1]);
        } else if (line == "[CREATELOWRES]") {
            if ((ok = in.integer(number))) {
                createLowRes_ = int16_t(number);
                // The flag records that the key was present, which a value of 0 alone would not
                // show.
                flags_ |= kCreateLowRes;
            }
        } else if (line == "[ISDERANGED]") {
            // The key alone sets the flag; its value line is skipped below as
            // an unknown line.
            flags_ |= kRowsScrambled;
            continue;
        } else if (line == "[SPLITFILENAMES]") {
            for (int i = 0; i < 4 && ok; ++i)
                if ((ok = in.word(word))) {
                    splitWords_[i] = normalizeSeparators(word);
                    splitNames_[i] = apply(splitWords_[i]);
                }
            if (ok) flags_ |= kRowsScrambled;
        } else if (line == "[OFFSET]") {
            ok = in.integer(offset_[0]) && in.integer(offset_[1]);
        } else if (line == "[C AREA]" || line == "[C FRAME]" || line == "[D FRAME]") {
            P2D a, b;
            if ((ok = in.point(a) && in.point(b))) {
                if (line == "[C AREA]") area_.area.cArea = BBox2D(a, b);
                else if (line == "[C FRAME]") area_.area.setCFrame(BBox2D(a, b));
                else area_.area.setDFrame(BBox2D(a, b));
            }
        } else if (line == "[D AREA]" || line == "[PIXEL AREA]") {
            P2D p[4];
            for (auto& q : p) ok = ok && in.point(q);
            if (ok) {
                // Turns y over with the size read so far, so [SIZE] has to come before [PIXEL
                // AREA].
                if (line == "[PIXEL AREA]")
                    for (auto& q : p) q.y = size_[1] - q.y;
                area_.area.setDArea(p);
            }
        } else if (line == "[FILEFORMAT]") {
            if ((ok = in.integer(number))) fileFormat_ = int16_t(number);
        } else if (line == "[MAXLEVEL]") {
            if ((ok = in.integer(number))) maxLevel_ = int16_t(number);
        } else if (line == "[MODE]") {
            if ((ok = in.word(word))) mode_ = word;
        } else if (line == "[NO MODE]") {
            mode_ = "-";
        } else if (line == "[BBOXES]") {
            // A second [BBOXES] after a stored box adds nothing, so boxes_ holds one box at most.
            firstBoxPending = boxes_.empty();
            continue;
        } else {
            continue;  // unknown lines are ignored silently
        }
        // A failed value ends reading as the end of the text would; whether enough was read is
        // left to checkMpf.
        if (!ok) break;
        in.endOfValues();
    }
    if (!checkMpf()) return false;
    if (!(flags_ & kEnciphered)) password_.clear();
    for (int a = 0; a < 2; ++a)
        if (size_[a] == 0) size_[a] = resolution_[a];
    return true;
}

// Missing keys show as 0 here, so a written [MAXLEVEL] of 0 is refused too, whereas readMpfHeader
// marks missing ones with -1 and accepts it.
bool CMpfFileResource::checkMpf() {
    if (maxLevel_ == 0) {
        setError("max mipmap level is zero");
        return false;
    }
    if (parts_[0] == 0 || parts_[1] == 0) {
        setError("no Parts");
        return false;
    }
    if (resolution_[0] == 0 || resolution_[1] == 0) {
        setError("no resoultion");
        return false;
    }
    // Names are stored from index 0 upwards, so the first one tells whether a list was given.
    if (!splitWords_[0].empty() && (parts_[0] != 1 || parts_[1] != 1)) {
        setError("split filenames are incorrect");
        return false;
    }
    return true;
}

int CMpfFileResource::value(int which) const {
    switch (which) {
        case kResolutionX: return resolution_[0];
        case kResolutionY: return resolution_[1];
        case kSizeX: return size_[0];
        case kSizeY: return size_[1];
        case kPartsX: return parts_[0];
        case kPartsY: return parts_[1];
        case kOffsetX: return offset_[0];
        case kOffsetY: return offset_[1];
        default: return 0;
    }
}

// Hands out the resolved names, not the words as read; the area and the boxes are not filled in.
MpfDescriptionRecord CMpfFileResource::description() const {
    MpfDescriptionRecord r;
    r.baseName = baseName_;
    r.lowResPicture = lowResPicture_;
    r.mode = mode_;
    r.password = password_;
    for (int i = 0; i < 4; ++i) r.splitNames[i] = splitNames_[i];
    for (int a = 0; a < 2; ++a) {
        r.resolution[a] = resolution_[a];
        r.size[a] = size_[a];
        r.parts[a] = parts_[a];
        r.offset[a] = offset_[a];
    }
    r.createLowRes = createLowRes_;
    r.fileFormat = fileFormat_;
    r.maxLevel = maxLevel_;
    r.flags = flags_;
    return r;
}

// A '/' takes precedence over '\', and that over ':', wherever they stand. For a/b\c.mpf the cut
// falls after a/, while siblingPath cuts after the last separator of any kind.
std::string prefixDirectory(const std::string& path, const std::string& name) {
    size_t cut = path.find_last_of('/');
    if (cut == std::string::npos) cut = path.find_last_of('\\');
    if (cut == std::string::npos) cut = path.find_last_of(':');
    return cut == std::string::npos ? name : path.substr(0, cut + 1) + name;
}

// data/x and an empty path are relative; /x, \x and C:x are not, since a colon in second place is
// enough.
bool isRelativePath(const std::string& path) {
    if (path.empty()) return true;
    if (path[0] == '/' || path[0] == '\\') return false;
    return !(path.size() > 1 && path[1] == ':');
}
