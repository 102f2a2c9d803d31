// Project containers: any bytes unpacked into a fresh folder; whatever the
// container says, nothing may appear outside that folder and its data folder,
// and a refused container leaves the folder empty.
#include "fuzz/support/Fuzz.h"

#include "UtilsLib/BlobFile.h"
#include "app/Prompt.h"
#include "gui/ObjectManager/ProjectContainer.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

namespace {

std::string container(const std::vector<std::pair<QByteArray, QByteArray>>& entries, const QByteArray& names,
                      const std::string& path)
{
    {
        BlobFile blob;
        blob.open(path.c_str(), 1, 2);
        for (const auto& [name, data] : entries) blob.writeEntry(name.constData(), data.constData(), data.size(), false, true);
        const QByteArray list = names + '\0';
        blob.writeEntry("///names.txt", list.constData(), list.size(), false, true);
        blob.close();
    }
    return fuzz::readFile(path);
}

}  // namespace

GLIDORA_FUZZ_SEEDS(seeds)
{
    const QByteArray project = "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n<Root FileFormat=\"VX3D-Project-File\"/>";
    seeds.add("tour.vxz", container({{"t.vxt", project}, {"t.vxz.data/Foto.jpg", QByteArray(300, 'j')}},
                                    "t.vxt|t.vxz.data/Foto.jpg", seeds.scratch("tour.vxz")));
    seeds.add("evil.vxz", container({{"t.vxt", project}, {"t.vxz.data/../x", "x"}}, "t.vxt|t.vxz.data/../x",
                                    seeds.scratch("evil.vxz")));
}

GLIDORA_FUZZ_TARGET(data, size)
{
    static RecordingPrompt prompt;  // every question answered with its default
    const QString root = QString::fromStdString(fuzz::scratchDir()) + QStringLiteral("/unpack");
    QDir(root).removeRecursively();
    const QString target = root + QStringLiteral("/ziel");
    QDir().mkpath(target);
    const QString file = QString::fromStdString(fuzz::writeInput("input.vxz", data, size));
    const projectcontainer::UnpackResult r = projectcontainer::unpack(file, target, nullptr);

    // Nothing beside the target folder ...
    if (QDir(root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System) !=
        QStringList{QStringLiteral("ziel")})
        __builtin_trap();
    // ... and inside it the project file and one data folder level at most.
    QDirIterator it(target, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    int files = 0;
    while (it.hasNext()) {
        const QString path = it.next();
        const QString rel = path.mid(target.size() + 1);
        if (rel.count(QLatin1Char('/')) > 1) __builtin_trap();  // deeper than the data folder
        if (QFileInfo(path).isSymLink()) __builtin_trap();
        ++files;
    }
    if (r.result != projectcontainer::Unpacked::Done && files != 0) __builtin_trap();
    QDir(root).removeRecursively();
}
