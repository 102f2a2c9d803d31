/*
 * Turns a folder of world files into an XML index of picture positions. Each world file yields a
 * corner, the corner a box, and the box goes to the shared POI document writer with the picture's
 * name. The writer must go through open, defineLayer and beginData before the first addPOI; a
 * failure up to the last addPOI cancels the document.
 */
#include "MobileDeviceExport/GriddingIndex.h"

#include "MobileDeviceExport/POIDocumentWriter.h"
#include "geometry/core/BBox2D.h"
#include "geometry/core/NumberText.h"

#include <QDir>
#include <QFile>
#include <QTextStream>

P2D readWorldFileCorner(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return P2D(0.0, 0.0);
    QTextStream in(&file);
    double value[2] = {0.0, 0.0};
    for (int line = 1; line <= 6 && !in.atEnd(); ++line) {
        const QString text = in.readLine().trimmed();
        if (line >= 5 && !kex::num::parseDouble(text.toStdString(), value[line - 5])) value[line - 5] = 0.0;
    }
    return P2D(value[0] / 10000.0, value[1] / 10000.0);
}

bool buildGriddingIndex(const QString& dataFolder, QTextStream& out)
{
    const QString pictures = dataFolder + QStringLiteral("/gridding");
    POIDocumentWriter& writer = POIDocumentWriter::instance();
    if (!writer.open(dataFolder + QStringLiteral("/build.xml")) || !writer.defineLayer(0, 10, 1000, 5) ||
        !writer.beginData()) {
        out << writer.errorText() << Qt::endl;
        writer.cancel();
        return false;
    }
    out << QStringLiteral("Verzeichnis \"%1\" wird eingelesen.").arg(pictures) << Qt::endl;
    const QStringList files =
        QDir(pictures).entryList({QStringLiteral("*.jgw")}, QDir::Files | QDir::Readable, QDir::Unsorted);
    int count = 0;
    for (const QString& name : files) {
        out << QStringLiteral("%1 %2").arg(++count, 10).arg(name) << Qt::endl;
        const P2D p = readWorldFileCorner(pictures + QLatin1Char('/') + name);
        const BBox2D box(p, P2D(p.x + 0.256, p.y - 0.256));
        // The name filter ensures a three-letter ending to swap: a1.jgw becomes a1.jpg.
        const QString picture = name.left(name.size() - 3) + QStringLiteral("jpg");
        if (!writer.addPOI(0, picture, box)) {
            out << writer.errorText() << Qt::endl;
            writer.cancel();
            return false;
        }
    }
    out << QStringLiteral("Alle Dateien bearbeitet.") << Qt::endl;
    if (!writer.close()) {
        out << writer.errorText() << Qt::endl;
        return false;
    }
    out << QStringLiteral("XML-Datei fertig erstellt.") << Qt::endl;
    return true;
}
