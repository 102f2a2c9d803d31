/*
 * Writes the texture requests of a terrain drawable to an XML list and reads such a list back. The
 * order is open, start, any number of writeRequest calls, stop and close; rows arriving while the
 * log is not running are dropped. count_ serves both as the index of the next row and as the total
 * that close stores, which read needs to know how many rows to fetch.
 */
#include "terrain/lod/QuadTreeLog.h"

#include <QTime>

#include "UtilsLib/XML_File.h"

namespace {
// The order must match the values array in writeRequest, since both writing and reading pair them
// by index.
const char* const kRowNames[11] = {
    "StencilMinX",        "StencilMinY",        "StencilMaxX",        "StencilMaxY",        "SizeX", "SizeY",
    "TextureStencilMinX", "TextureStencilMinY", "TextureStencilMaxX", "TextureStencilMaxY", "Type"};
}

QuadTreeLog::QuadTreeLog() = default;

QuadTreeLog::~QuadTreeLog() { close(); }

bool QuadTreeLog::open(const std::string& fileName) {
    close();
    auto xml = std::make_unique<XML_File>();
    xml->setIndexedLists(true);
    if (!xml->openForSave(QString::fromStdString(fileName), QStringLiteral("Quadtree-Logfile"))) return false;
    xml->writeString(QStringLiteral("Version"), QStringLiteral("1.0.0"));
    // Taken over only once the file is open, so a failed open leaves no log, the previous one
    // being closed already.
    xml_ = std::move(xml);
    return true;
}

void QuadTreeLog::start() {
    if (!xml_) return;
    xml_->writeTime(QStringLiteral("StartTime"), QTime::currentTime());
    count_ = 0;
    running_ = true;
}

void QuadTreeLog::stop() {
    if (!xml_) return;
    xml_->writeTime(QStringLiteral("StopTime"), QTime::currentTime());
    running_ = false;
}

void QuadTreeLog::close() {
    if (!xml_) return;
    // The stop time has to be written while the file is still open.
    if (running_) stop();
    xml_->writeInt(QStringLiteral("TextureCount"), count_);
    xml_->close();
    xml_.reset();
    count_ = 0;
}

void QuadTreeLog::writeRequest(uint64_t key, const std::string& tileName, const terrain::TextureDesc& r) {
    if (!xml_ || !running_) return;
    XML_File row = xml_->addListElement(QStringLiteral("TextureTile"), count_);
    row.writeTime(QStringLiteral("Time"), QTime::currentTime());
    row.writeUInt64(QStringLiteral("ID"), key);
    row.writeString(QStringLiteral("Tilename"), QString::fromStdString(tileName));
    const int values[11] = {r.sourceArea[0], r.sourceArea[1],  r.sourceArea[2],   r.sourceArea[3],
                            int(r.maxWidth), int(r.maxHeight), r.targetArea[0],   r.targetArea[1],
                            r.targetArea[2], r.targetArea[3],  int(r.textureType)};
    for (int i = 0; i < 11; ++i) row.writeInt(QString::fromLatin1(kRowNames[i]), values[i]);
    ++count_;
}

int QuadTreeLog::read(const std::string& fileName, std::map<uint64_t, Row>& rows) {
    XML_File xml;
    xml.setIndexedLists(true);
    if (!xml.openForLoad(QString::fromStdString(fileName), QStringLiteral("Quadtree-Logfile"))) return -1;
    const int count = xml.readInt(QStringLiteral("TextureCount"), 0);
    for (int i = 0; i < count; ++i) {
        XML_File e = xml.getListElement(QStringLiteral("TextureTile"), i);
        // A missing row ends the reading, yet the stored count is still returned.
        if (!e.isValid()) break;
        Row row;
        row.tileName = e.readString(QStringLiteral("Tilename"), QString()).toStdString();
        for (int k = 0; k < 11; ++k) row.values[k] = e.readInt(QString::fromLatin1(kRowNames[k]), 0);
        // A later row with the same key replaces the earlier one, so the map can hold fewer rows
        // than the count returned.
        rows[uint64_t(e.readInt64(QStringLiteral("ID"), 0))] = row;
    }
    xml.close();
    return count;
}
