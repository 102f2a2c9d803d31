/*
 * Keeps the drawing styles of POI subtypes and street types and hands them out by number. reload()
 * empties the tables, then reads the design file and the database; a POI design is appended to a
 * list and its subtype's table entry is pointed at it, so the last one read wins. Loading stores
 * picture names and opens no picture: textureFile() tries them on the first request, and
 * textureId() relies on that. Pointers handed out hold until the next clear().
 */
#include "features/FeatureDesignManager.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>

#include "app/ProgramFiles.h"
#include "features/FeatureLog.h"
#include "features/FeatureManager.h"
#include "geometry/core/NumberText.h"
#include "UtilsLib/SQLiteConnection.h"

namespace {

constexpr char kIconFolder[] = "Features/icons/";

}  // namespace

std::string iconBaseName(const std::string& name) {
    // A name ends at a NUL byte, as the file system reads it.
    const std::string text = name.substr(0, name.find('\0'));
    const size_t cut = text.find_last_of("/\\");
    std::string base = cut == std::string::npos ? text : text.substr(cut + 1);
    // "icons/.." leaves "..", which names a folder and not a picture, so it becomes the empty
    // name.
    if (base == "." || base == "..") base.clear();
    return base;
}

// -------------------------------------------------------------- POI design

FeaturePOIDesign::FeaturePOIDesign(const FeaturePOIDesign& other)
    : marks::FeaturePOIDesign(), backColor(other.backColor), borderColor(other.borderColor), icon3D_(other.icon3D_) {
    // The base part was default-constructed, so just these three of its fields are carried over.
    // The copy starts without a 3D design and with its icon untried.
    icon = other.icon;
    symbolSize = other.symbolSize;
    opacity = other.opacity;
}

FeaturePOIDesign& FeaturePOIDesign::operator=(const FeaturePOIDesign& other) {
    if (this == &other) return *this;
    release();
    // The 3D design was built from the old 3D name; if it stayed, textureFile(true) would go on
    // returning the old picture.
    design3D_.reset();
    iconChecked_ = false;
    icon = other.icon;
    icon3D_ = other.icon3D_;
    symbolSize = other.symbolSize;
    opacity = other.opacity;
    backColor = other.backColor;
    borderColor = other.borderColor;
    return *this;
}

void FeaturePOIDesign::setIconFile(const std::string& file) {
    icon = file;
    // The suffix follows the extension: "a.png" has the 3D picture "a.png3d".
    icon3D_ = file + "3d";
    iconChecked_ = false;
}

const std::string& FeaturePOIDesign::textureFile(bool is3D) const {
    // A picture that cannot be read falls back to the program's default. The
    // picture is tried once, on the first request: symbols ask for their
    // texture every frame.
    auto usable = [](const std::string& file) { return !file.empty() && !QImage(QString::fromStdString(file)).isNull(); };
    auto fallback = [] {
        return programFilesFolder().toStdString() + "/default.jpg";
    };
    if (!is3D) {
        if (!iconChecked_) {
            iconChecked_ = true;
            if (!usable(icon)) {
                // The fallback overwrites the names themselves: iconFile() returns the default
                // picture from then on, and the 3D name becomes "default.jpg3d", which a first 3D
                // request made afterwards tries before it falls back to default.jpg.
                auto* self = const_cast<FeaturePOIDesign*>(this);
                self->icon = fallback();
                self->icon3D_ = self->icon + "3d";
            }
        }
        return icon;
    }
    if (!design3D_) {
        design3D_ = std::make_unique<marks::FeaturePOIDesign>();
        design3D_->icon = usable(icon3D_) ? icon3D_ : fallback();
    }
    return design3D_->icon;
}

unsigned int FeaturePOIDesign::textureId(bool is3D) const {
    // Called for its effects: it settles the 2D icon name and creates design3D_, which the next
    // line dereferences.
    textureFile(is3D);
    return is3D ? design3D_->textureId() : marks::FeaturePOIDesign::textureId();
}

// ------------------------------------------------------------ the manager

FeatureDesignManager* FeatureDesignManager::instance() {
    static FeatureDesignManager* manager = [] {
        auto* m = new FeatureDesignManager(FeatureManager::instance());
        m->reload();
        return m;
    }();
    return manager;
}

FeatureDesignManager::FeatureDesignManager(FeatureManager* source)
    : source_(source), subTypes_(kSubTypeCount, std::int16_t(-1)) {}

FeatureDesignManager::~FeatureDesignManager() = default;

// Looks up in two steps, subtype to index and index to design; -1 marks a subtype without design.
// The designs lie in a deque, so appending further ones does not move those already handed out.
FeaturePOIDesign* FeatureDesignManager::poiDesign(int subType) const {
    if (subType < 0 || subType >= kSubTypeCount) return nullptr;
    const int index = subTypes_[size_t(subType)];
    if (index < 0 || index >= int(poiDesigns_.size())) return nullptr;
    return const_cast<FeaturePOIDesign*>(&poiDesigns_[size_t(index)]);
}

StreetDesign* FeatureDesignManager::streetDesign(int type) const {
    if (type < 1 || type > 19) return nullptr;
    return streets_[type].get();
}

void FeatureDesignManager::setStreetWidthFactor(double factor) {
    for (auto& s : streets_)
        if (s) s->setWidthFactor(factor);
}

void FeatureDesignManager::clear() {
    std::fill(subTypes_.begin(), subTypes_.end(), std::int16_t(-1));
    for (auto& s : streets_) s.reset();
    poiDesigns_.clear();
}

void FeatureDesignManager::reload() {
    clear();
    // A failed file is logged and does not end the loading: the designs read so far stay and the
    // database still adds its own.
    if (!source_ || !readDesignFile(source_->dataPath(QStringLiteral("Features/designs.cfg"))))
        features::log("Lesefehler beim Einlesen des Design-Configs!\n");
    readDatabaseDesigns();
}

// Runs as a small state machine over pairs of key and value lines. A block is collected in poi or
// street and stored at END, so a failure inside a block loses that block and keeps the earlier
// ones.
bool FeatureDesignManager::readDesignFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    QByteArray bytes = file.readAll();
    bytes.replace("\r\n", "\n");
    qsizetype pos = 0;
    auto nextLine = [&](std::string& line) {
        if (pos >= bytes.size()) return false;
        const qsizetype end = bytes.indexOf('\n', pos);
        // A longer line goes on as the next one: 250 characters come back as 199 and then 51.
        const qsizetype n = std::min<qsizetype>((end < 0 ? bytes.size() : end + 1) - pos, 199);
        line.assign(bytes.constData() + pos, size_t(n));
        pos += n;
        return true;
    };
    auto is = [](const std::string& line, const char* key) { return line == std::string(key) + "\n"; };
    auto colour = [](const std::string& v) {
        float r = 0, g = 0, b = 0;
        kex::num::scanC(v.c_str(), "%f %f %f", &r, &g, &b);
        return RGBAColor(r, g, b, 1.0f);
    };

    enum { Outside, InPOI, InStreet } block = Outside;
    FeaturePOIDesign poi;
    int poiSubType = -1;
    std::unique_ptr<StreetDesign> street;
    int streetType = 0;
    std::string key, value;
    while (nextLine(key)) {
        if (key.size() <= 2 || key[0] == '#') continue;
        // END takes a value line too, even if that is blank. A file that stops right after END
        // fails here, before its last block is stored.
        if (!nextLine(value)) return false;
        const char* v = value.c_str();
        if (is(key, "POI")) {
            if (block != Outside) return false;
            block = InPOI;
            // A fresh design for the block, so that no icon or colour of the block before carries
            // over.
            poi = FeaturePOIDesign();
            // With an unreadable subtype the design is still stored and counted at END, but no
            // table entry leads to it.
            if (kex::num::scanC(v, "%d", &poiSubType) != 1) poiSubType = -1;
        } else if (is(key, "STREET")) {
            if (block != Outside) return false;
            // Checked before the block opens, because END uses the type unchecked as an index into
            // streets_.
            if (kex::num::scanC(v, "%d", &streetType) != 1 || streetType < 1 || streetType > 19) return false;
            block = InStreet;
            street = std::make_unique<StreetDesign>();
        } else if (is(key, "WIDTH")) {
            if (block != InStreet) return false;
            int level = 0;
            double width = 0;
            kex::num::scanC(v, "%d %lf", &level, &width);
            street->setWidth(level, width);
        } else if (is(key, "ICONFILE")) {
            if (block != InPOI) return false;
            std::string name = value;
            if (!name.empty() && name.back() == '\n') name.pop_back();
            name = iconBaseName(name);
            if (!name.empty())
                poi.setIconFile(source_ ? source_->dataPath(QString::fromLatin1(kIconFolder) + QString::fromLatin1(name.data(), qsizetype(name.size())))
                                              .toStdString()
                                        : std::string(kIconFolder) + name);
        } else if (is(key, "BACKCOLOR")) {
            if (block == InPOI) poi.backColor = colour(value);
            else if (block == InStreet) street->setFillColor(colour(value));
            else return false;
        } else if (is(key, "BORDERCOLOR")) {
            if (block == InPOI) poi.borderColor = colour(value);
            else if (block == InStreet) street->setBorderColor(colour(value));
            else return false;
        } else if (is(key, "END")) {
            if (block == InPOI) {
                poiDesigns_.push_back(poi);
                if (poiSubType >= 0 && poiSubType < kSubTypeCount)
                    subTypes_[size_t(poiSubType)] = std::int16_t(poiDesigns_.size() - 1);
            } else if (block == InStreet) {
                streets_[streetType] = std::move(street);
            } else {
                return false;
            }
            block = Outside;
        }
    }
    // A file that was read to its end still counts as failed unless types 1 to 19 all have a
    // design.
    for (int type = 1; type <= 19; ++type)
        if (!streets_[type]) return false;
    return true;
}

void FeatureDesignManager::readDatabaseDesigns() {
    SQLiteConnection* conn = source_ ? source_->connection() : nullptr;
    if (!conn) return;
    std::unique_ptr<SQLDataSet> rows(conn->query("SELECT ID, Type, SubType, Name, Image FROM POICategory WHERE SubType > 0"));
    if (!rows) return;
    for (; !rows->isEof(); rows->next(0)) {
        const int subType = rows->getInt(2);
        if (subType < 0 || subType >= kSubTypeCount) continue;
        const char* image = rows->getText(4);
        std::string relative = std::string(kIconFolder) + iconBaseName(image ? image : "");
        // The folder part takes 15 of the 254 bytes, which leaves 239 for the name.
        if (relative.size() > 254) relative.resize(254);
        // Starts from the default colours, white and black: a database design replaces the file's
        // design for the subtype whole and takes no colours from it.
        FeaturePOIDesign design;
        design.setIconFile(source_->dataPath(QString::fromLatin1(relative.c_str())).toStdString());
        if (poiDesigns_.size() >= 0x7FFF) break;  // the table holds 16-bit indexes
        poiDesigns_.push_back(design);
        subTypes_[size_t(subType)] = std::int16_t(poiDesigns_.size() - 1);
    }
}
