// glidora-gridindex <data folder>: writes <data folder>/build.xml, the index
// of the geo-referenced JPEG pictures in <data folder>/gridding (one element
// per world file "*.jgw"). Exit code 0 on success, 1 on a failure, 2 on a
// wrong call.
#include "MobileDeviceExport/GriddingIndex.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const QStringList args = app.arguments();
    if (args.size() != 2 || !QFileInfo(args[1]).isDir()) {
        QTextStream(stderr) << "Aufruf: glidora-gridindex <Datenverzeichnis>" << Qt::endl;
        return 2;
    }
    return buildGriddingIndex(QFileInfo(args[1]).absoluteFilePath(), out) ? 0 : 1;
}
