#pragma once
// Reading ZIP archives from outside (KMZ files and the like) through minizip,
// from a file or from memory.
//
// An archive is untrusted: the sizes in its headers are not believed. Every
// entry is inflated in chunks and the bytes are counted as they come out,
// against a cap per entry and a cap over everything this reader inflates;
// the number of entries is capped too. Entry names are handed out as the
// bytes the archive holds, for choosing and ordering entries only: nothing is
// ever written to a path made from them.

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

class QIODevice;

struct ZipCaps {
    qint64 maxEntryBytes = qint64(64) << 20;   // inflated bytes of one entry
    qint64 maxTotalBytes = qint64(256) << 20;  // inflated bytes over all reads
    int maxEntries = 65536;                    // entries in the directory
};

class ZipArchiveReader {
public:
    enum class Status {
        Ok,
        CannotOpen,      // the file cannot be opened for reading
        NotAnArchive,    // no ZIP directory found
        TooManyEntries,  // the directory lists more entries than the cap
        NoSuchEntry,     // index outside the entry list
        Unsupported,     // encrypted, or a compression method not handled
        EntryTooLarge,   // the entry inflates beyond the per-entry cap
        TotalTooLarge,   // this reader's total inflated bytes passed its cap
        Damaged,         // a read error, a broken stream or a wrong checksum
    };

    struct Entry {
        QByteArray name;           // as stored; never a path to write to
        quint64 declaredSize = 0;  // the directory's word, for information only
        bool encrypted = false;
        bool directory = false;   // the name ends in '/'
        bool parentStep = false;  // a ".." component: see hasParentStep
    };

    explicit ZipArchiveReader(const ZipCaps& caps = ZipCaps());
    ~ZipArchiveReader();
    ZipArchiveReader(const ZipArchiveReader&) = delete;
    ZipArchiveReader& operator=(const ZipArchiveReader&) = delete;

    // Opens the archive and lists its entries; false with status() when the
    // file cannot be opened or is no archive within the caps. Closes an
    // archive opened before.
    bool openFile(const QString& path);
    // The same over bytes in memory (a copy is kept).
    bool openData(const QByteArray& data);
    void close();
    bool isOpen() const;

    // The entries in archive order.
    const QList<Entry>& entries() const { return entries_; }
    // Inflates entry `index` whole into `out`. False, `out` empty and
    // status() telling why, when it cannot be read or passes a cap; `limit`
    // (when positive and below the entry cap) caps this one read lower.
    bool readEntry(int index, QByteArray& out, qint64 limit = -1);

    Status status() const { return status_; }
    // Bytes inflated by readEntry since the archive was opened.
    qint64 totalInflated() const { return totalInflated_; }

    // True when minizip finds a ZIP directory in the file.
    static bool isZipArchive(const QString& path);
    // True for a name with a ".." component (either separator): the mark
    // of an archive made to climb out of the folder it is unpacked into.
    // Readers skip such entries whole.
    static bool hasParentStep(const QByteArray& name);

private:
    bool openDevice();

    struct Impl;
    std::unique_ptr<Impl> d_;
    ZipCaps caps_;
    QList<Entry> entries_;
    Status status_ = Status::Ok;
    qint64 totalInflated_ = 0;
};
