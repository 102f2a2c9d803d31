#pragma once
// Data discs: the mounted optical volumes (ISO 9660 and UDF file systems) and
// their descriptor "DAT.LC". The product asks the installed volume provider
// for the roots; tests install one that names temporary folders.

#include <QString>
#include <QStringList>

class VolumeProvider {
public:
    virtual ~VolumeProvider();
    // Root folders of the optical volumes now mounted, without a trailing "/"
    // (except the file system root itself).
    virtual QStringList opticalRoots() const = 0;

    // Makes `provider` the one the products ask; null restores the system's
    // (QStorageInfo). The caller keeps ownership.
    static void install(VolumeProvider* provider);
    static const VolumeProvider& current();
};

// The mounted volumes of QStorageInfo whose file system is "iso9660" or "udf".
class SystemVolumeProvider : public VolumeProvider {
public:
    QStringList opticalRoots() const override;
};

// The three lines of a disc's "DAT.LC": the product the disc belongs to, the
// folder of its data relative to the disc's root, and the region key.
struct DiscDescriptor {
    QString product;
    QString folder;
    QString regionKey;
};

// Reads "DAT.LC" from the root of a disc (the name matched without regard to
// case). False when it is missing or unreadable, larger than 64 KiB, has fewer
// than three lines or a line of more than 1023 characters. Lines are read as
// UTF-8, or as Latin-1 when they are not valid UTF-8, with their line ends
// removed. The folder line is cleaned ("\" joins become "/", "." and ".."
// steps are resolved); a folder that is absolute or leaves the disc's root
// makes the descriptor unusable (false).
bool readDiscDescriptor(const QString& root, DiscDescriptor& out);

// Text of 8-bit files written on other systems: UTF-8 when it is valid UTF-8,
// else Latin-1.
QString decode8Bit(const QByteArray& bytes);
