#pragma once
// Writing ZIP archives through minizip onto a QIODevice, as a rule a
// QSaveFile, so that an archive replaces an existing file only when it was
// written whole. Entries are deflated at the default level; names that are not
// plain ASCII are stored as UTF-8 and flagged so.

#include <QByteArray>
#include <QDateTime>

class QIODevice;

class ZipArchiveWriter {
public:
    // The device must be open for writing (and seekable); it stays the
    // caller's and is not closed here.
    explicit ZipArchiveWriter(QIODevice* device);
    // Finishes the archive when close() was not called.
    ~ZipArchiveWriter();
    ZipArchiveWriter(const ZipArchiveWriter&) = delete;
    ZipArchiveWriter& operator=(const ZipArchiveWriter&) = delete;

    // One entry with its modification time (local time, as ZIP stores it).
    // False when the archive could not be started or a step of the entry
    // failed; later entries are still tried.
    bool addEntry(const QByteArray& utf8Name, const QByteArray& data, const QDateTime& modified);
    // Writes the directory; false when that or any entry before failed.
    bool close();
    bool ok() const { return ok_; }

private:
    void* zip_ = nullptr;
    bool ok_ = true;
};
