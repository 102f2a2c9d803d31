#include "app/DataDiscs.h"

#include "app/Paths.h"

#include <QDir>
#include <QFile>
#include <QStorageInfo>
#include <QStringDecoder>

namespace {

const VolumeProvider* gProvider = nullptr;

constexpr qint64 kMaxDescriptorSize = 64 * 1024;
constexpr int kMaxLineLength = 1023;

}  // namespace

VolumeProvider::~VolumeProvider() = default;

void VolumeProvider::install(VolumeProvider* provider) { gProvider = provider; }

const VolumeProvider& VolumeProvider::current() {
    static SystemVolumeProvider system;
    return gProvider ? *gProvider : system;
}

QStringList SystemVolumeProvider::opticalRoots() const {
    QStringList roots;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        if (!volume.isValid()) continue;
        const QByteArray type = volume.fileSystemType().toLower();
        if (type == "iso9660" || type == "udf") roots << volume.rootPath();
    }
    return roots;
}

QString decode8Bit(const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError()) return text;
    return QString::fromLatin1(bytes);
}

bool readDiscDescriptor(const QString& root, DiscDescriptor& out) {
    QFile file(resolvePath(QStringLiteral("DAT.LC"), root));
    if (!file.open(QIODevice::ReadOnly)) return false;
    if (file.size() > kMaxDescriptorSize) return false;
    const QByteArray bytes = file.read(kMaxDescriptorSize + 1);
    if (bytes.size() > kMaxDescriptorSize) return false;

    QList<QByteArray> lines = bytes.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();  // the final line end
    if (lines.size() < 3) return false;
    QString text[3];
    for (int i = 0; i < 3; ++i) {
        QByteArray line = lines[i];
        if (line.endsWith('\r')) line.chop(1);
        if (line.size() > kMaxLineLength) return false;
        text[i] = decode8Bit(line);
    }

    // The data folder must stay on the disc.
    const QString folder = QDir::cleanPath(toSlashes(text[1]));
    if (folder.startsWith(QLatin1Char('/')) || folder == QLatin1String("..") ||
        folder.startsWith(QLatin1String("../")) || (folder.size() >= 2 && folder[1] == QLatin1Char(':')))
        return false;
    out.product = text[0];
    out.folder = folder == QLatin1String(".") ? QString() : folder;
    out.regionKey = text[2];
    return true;
}
