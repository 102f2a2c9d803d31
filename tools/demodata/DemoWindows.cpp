// Demo data: the main window's files. The default window layout, stand-ins
// for the help files of both languages, the legend picture, the tutorial
// pages and a bookmark database.

#include "tools/demodata/DemoData.h"

#include "UtilsLib/XML_File.h"
#include "app/UserDatabase.h"
#include "coords/CoordManager.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>

namespace demo {

namespace {

// The shipped layout: a visible, normal window at 11, 30 with 1267 x 870
// pixels and no saved window state.
bool writeNormLayout(const QString& folder, QString* error) {
    const QString path = folder + QStringLiteral("/NormLayout.xml");
    XML_File f;
    if (!f.openForSave(path, QStringLiteral("WindowLayout")))
        return fail(error, featuredb::messages::cannotWrite(path));
    XML_File main = f.addElement(QStringLiteral("MainWin"));
    main.writeBool(QStringLiteral("Visible"), true);
    main.writeBool(QStringLiteral("Maximized"), false);
    main.writeBool(QStringLiteral("Minimized"), false);
    main.writeP2D(QStringLiteral("Pos"), P2D(11, 30));
    main.writeP2D(QStringLiteral("Size"), P2D(1267, 870));
    f.writeCData(QStringLiteral("Workspace"), QString());
    if (!f.close()) return fail(error, featuredb::messages::cannotWrite(path));
    return true;
}

// The legend: coloured keys of the demo map's area kinds (no text, so that
// no font is needed).
bool writeLegend(const QString& folder, QString* error) {
    QImage image(320, 200, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    const QColor keys[] = {QColor(34, 139, 34), QColor(144, 238, 144), QColor(70, 130, 180),
                           QColor(205, 133, 63), QColor(128, 128, 128)};
    int y = 15;
    for (const QColor& c : keys) {
        p.fillRect(15, y, 40, 25, c);
        p.setPen(Qt::black);
        p.drawRect(15, y, 40, 25);
        p.drawLine(70, y + 12, 300, y + 12);
        y += 35;
    }
    p.end();
    const QString path = folder + QLatin1Char('/') + QLatin1String(kLegendPicture);
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!image.save(path, "PNG")) return fail(error, featuredb::messages::cannotWrite(path));
    return true;
}

// Two pages per language. The links cover a ribbon button on a tab that is
// not shown, the 3D window, a tool-box page, a wrong tab number and a link
// with a ";" (the last two guide nowhere).
QByteArray tutorialIndex(bool german) {
    const QByteArray title = german ? "Erste Schritte" : "First steps";
    QByteArray page =
        "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">"
        "<title>" +
        title + "</title></head><body>\n<h3>" + title + "</h3>\n<ul>\n";
    struct Link {
        const char* target;
        const char* de;
        const char* en;
    };
    const Link links[] = {
        {"ID:RIBBON:0/tb_file_project_open", "Ein Projekt öffnen", "Open a project"},
        {"ID:RIBBON:6/tb_help_map_legend", "Die Legende der Karte", "The map legend"},
        {"ID:GUI_3D", "Die 3D-Ansicht", "The 3D view"},
        {"ID:TOOLS:1/qt_tabwidget_tabbar", "Die Suche im Werkzeugkasten", "Search in the tool box"},
        {"ID:RIBBON:4/tb_file_project_open", "Falscher Reiter (führt nirgendwohin)",
         "Wrong tab (leads nowhere)"},
        {"ID:RIBBON:0/tb_file_project_open;tb_file_software_exit", "Mit Strichpunkt (wird übergangen)",
         "With a semicolon (ignored)"},
    };
    for (const Link& l : links)
        page += QByteArray("<li><a href=\"") + l.target + "\">" + (german ? l.de : l.en) + "</a></li>\n";
    page += QByteArray("</ul>\n<p><a href=\"seite2.htm\">") + (german ? "Weiter" : "Next") +
            "</a></p>\n</body></html>\n";
    return page;
}

QByteArray tutorialSecondPage(bool german) {
    return QByteArray(
               "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">"
               "</head><body><p>") +
           (german ? "Zweite Seite. <a href=\"index.htm\">Zurück zum Anfang</a>"
                   : "Second page. <a href=\"index.htm\">Back to the start</a>") +
           "</p></body></html>\n";
}

bool writeBookmarks(const QString& folder, QString* error) {
    const QString dir = folder + QLatin1Char('/') + QLatin1String(kBookmarkFolder);
    QFile::remove(dir + QStringLiteral("/bookmark.dbc"));
    UserDatabase db(dir);
    if (!db.isOpen()) return fail(error, featuredb::messages::cannotWrite(dir + QStringLiteral("/bookmark.dbc")));
    db.setProduct(QLatin1String(kProductKey));
    const double cx = (kAreaWest + kAreaEast) / 2, cy = (kAreaSouth + kAreaNorth) / 2;
    // Global Gauss-Krueger coordinates (x above 1,000,000), local map
    // coordinates of the same area (x below) and a 3D view.
    Bookmark global(P3D(cx + 1500, cy + 2000, 3000), P3D(0, 0, 0), QStringLiteral("Gipfel (global)"),
                    Bookmark::Map2D);
    Bookmark local(P3D(2500, 7500, 4000), P3D(0, 0, 0), QStringLiteral("Nordwesthang (lokal)"),
                   Bookmark::Map2D);
    Bookmark view3D(P3D(5000, -2000, 1500), P3D(5000, 5000, 300), QStringLiteral("Blick nach Norden"),
                    Bookmark::View3D);
    db.addBookmark(&global);
    db.addBookmark(&local);
    db.addBookmark(&view3D);
    // Two remembered search results of the town: its centre and a hamlet
    // in the south-west (places of Features/demo.osm).
    CoordManager coords;
    const P2D centre = coords.convertSystemToGeo(cx, cy, csGK, kGKZone);
    const P2D hamlet = coords.convertSystemToGeo(cx - 2600, cy - 1500, csGK, kGKZone);
    SearchResultEntry town(QStringLiteral("12345 Glidorf"), centre.x, centre.y, 1, 1, -1);
    SearchResultEntry kleinoed(QStringLiteral("01067 Kleinöd"), hamlet.x, hamlet.y, 1, 5, -1);
    db.addSearchResult(&town);
    db.addSearchResult(&kleinoed);
    // The UTM product: eastings with their zone, as that product's map has them.
    db.setProduct(QLatin1String(kLiveKey));
    Bookmark utm(P3D(32550000, 5450000, 20000), P3D(0, 0, 0), QStringLiteral("Würzburg (UTM)"),
                 Bookmark::Map2D);
    db.addBookmark(&utm);
    return true;
}

}  // namespace

bool writeWindowFiles(const QString& folder, const Options& options, QString* error) {
    const QString dir = QDir(folder).absolutePath();
    if (!writeNormLayout(dir, error) || !writeLegend(dir, error)) return false;
    // Stand-ins for the compiled help of both languages (a help viewer shows
    // whatever it makes of them).
    for (const char* language : {"de", "en"}) {
        const QString help = dir + QLatin1Char('/') + QLatin1String(kHelpFile) + QLatin1Char('_') +
                             QLatin1String(language) + QStringLiteral(".chm");
        if (!writeBytes(help, "Glidora Demo help stand-in\n", error)) return false;
        const QString tutorial = dir + QStringLiteral("/tutorial/") + QLatin1String(language);
        const bool german = qstrcmp(language, "de") == 0;
        if (!writeBytes(tutorial + QStringLiteral("/index.htm"), tutorialIndex(german), error) ||
            !writeBytes(tutorial + QStringLiteral("/seite2.htm"), tutorialSecondPage(german), error))
            return false;
    }
    // The bookmarks and search results lie in the invented town.
    return !options.osmExtract.isEmpty() || writeBookmarks(dir, error);
}

}  // namespace demo
