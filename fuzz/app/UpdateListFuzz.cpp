// The update server's list of program updates and the installed-updates
// document beside it: read as the update dialog reads them, then each
// offered update checked against the installed ones as the dialog lists it.
#include "fuzz/support/Fuzz.h"

#include "app/Updater.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace {

const char kList[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<Updates>\n"
    " <Product>\n  <Name>GLIDORA_DEMO</Name>\n"
    "  <Update>\n   <Name>Kartenupdate</Name>\n   <Description>Neue Wege</Description>\n"
    "   <Version>8070</Version>\n   <File>updates/karten-8070.zip</File>\n   <Size>12 MB</Size>\n"
    "   <Link>https://updates.glidora.example/karten-8070.zip</Link>\n"
    "   <SHA256>9F86D081884C7D659A2FEAA0C55AD015A3BF4F1B2B0B822CD15D6C15B0F00A08</SHA256>\n"
    "  </Update>\n"
    "  <Update><Name>Programm</Name><Version> +905</Version><File>p.zip</File></Update>\n"
    " </Product>\n"
    " <Product><Name>ANDERES</Name><Update><Name>x</Name><Version>1</Version></Update></Product>\n"
    "</Updates>\n";

const char kInstalled[] =
    "<?xml version=\"1.0\"?>\n<Installed>\n"
    " <Update><Name>Kartenupdate</Name><Version>8000</Version></Update>\n"
    " <Update><Name>Programm</Name><Version>-3</Version></Update>\n"
    "</Installed>\n";

}  // namespace

GLIDORA_FUZZ_SEEDS(seeds) {
    seeds.add("list.xml", kList);
    seeds.add("installed.xml", kInstalled);
}

GLIDORA_FUZZ_TARGET(data, size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QList<InstalledUpdate> installed =
        readInstalledUpdates(QString::fromStdString(fuzz::writeInput("installed.xml", data, size)));
    QList<UpdateInfo> offered;
    if (!parseUpdateList(bytes, QStringLiteral("GLIDORA_DEMO"), offered)) {
        if (!offered.isEmpty()) __builtin_trap();  // a refused list offers nothing
        return;
    }
    for (const UpdateInfo& u : offered) {
        (void)isUpdateNew(u, installed);
        (void)formatUpdateVersion(u.Version);
        const QString name = updateFileName(u.File);
        if (name.contains(QLatin1Char('/')) || name == QLatin1String("..")) __builtin_trap();
    }
}
