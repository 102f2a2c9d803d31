/*
 * Reads and writes points as signs measured in metres within one map tile. Import runs in stages:
 * readSigns takes the tile and the raw values from the file, the chooser then supplies the grid,
 * makePoints converts all the signs, and only after that do the points reach the manager. Export
 * collects the selected points, asks for the grid and lets writeSigns build the whole text in
 * memory before it is saved. Both reading and writing report through a code argument, for which
 * import and exportAll pass errorCode.
 */
#include "LCGeoObj/ImportExport/SGNFormat.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cctype>
#include <cmath>
#include <memory>

#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/GeoPositionCheck.h"
#include "LCGeoObj/ImportExport/CodePage1252.h"
#include "LCGeoObj/ImportExport/ExportSupport.h"
#include "LCGeoObj/ImportExport/SignGrid.h"
#include "LCGeoObj/ImportExport/WinBundesland.h"
#include "LCGeoObj/POI.h"
#include "UtilsLib/CappedXmlReader.h"
#include "UtilsLib/IniFile.h"
#include "UtilsLib/SharedException.h"
#include "geometry/core/NumberText.h"

namespace {

// The keys of a section in file order; empty values are written by the
// caller, constants carry their value.
struct Key {
    const char* name;
    const char* constant;  // null: a value of the sign
};
// A key with a null constant needs its own branch in the value lambda of writeSigns. Without one
// it would be written with the sign's text, which is the fall-through there.
const Key kKeys[] = {
    {"A.b", nullptr},
    {"A.g", nullptr},
    {"A.r", nullptr},
    {"Alpha", nullptr},
    {"AntiA", "0"},
    {"Arrow", "1Head"},
    {"ArrowDir", "FromSign"},
    {"B.b", nullptr},
    {"B.g", nullptr},
    {"B.r", nullptr},
    {"Border", "Single"},
    {"D.x", "1.000000"},
    {"D.y", "0.000000"},
    {"D.z", "0.000000"},
    {"Distance", nullptr},
    {"F.b", nullptr},
    {"F.g", nullptr},
    {"F.r", nullptr},
    {"Face", ""},
    {"Frame", "Solid"},
    {"Height", nullptr},
    {"Marked", "1"},
    {"Orientation", "Screen"},
    {"P.x", nullptr},
    {"P.y", nullptr},
    {"P.z", nullptr},
    {"Position", "BottomCenter"},
    {"Precision", "5.000000"},
    {"Rounded", "1"},
    {"SharedFont", "1"},
    {"T.b", nullptr},
    {"T.g", nullptr},
    {"T.r", nullptr},
    {"Text", nullptr},
    {"TextMode", "Fill"},
    {"U.x", "0.000000"},
    {"U.y", "0.000000"},
    {"U.z", "1.000000"},
};

// A number of a section; the default for a missing, empty or non-finite value.
double number(IniFile& ini, const char* key, double fallback) {
    const double v = ini.getDouble(key, fallback);
    return std::isfinite(v) ? v : fallback;
}

// A missing channel reads as 1, so a colour with none of its keys becomes white. The fourth
// component is fixed; a sign's Alpha is read separately in readSigns.
RGBAColor colour(IniFile& ini, const char* prefix) {
    const std::string p(prefix);
    return RGBAColor(float(number(ini, (p + ".r").c_str(), 1.0)), float(number(ini, (p + ".g").c_str(), 1.0)),
                     float(number(ini, (p + ".b").c_str(), 1.0)), 1.0f);
}

// As a text stream reads an int: blanks skipped, a sign and digits; 0
// when there is none (or it does not fit).
int readInt(const QByteArray& bytes, qsizetype& at) {
    while (at < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[at]))) ++at;
    const qsizetype start = at;
    if (at < bytes.size() && (bytes[at] == '-' || bytes[at] == '+')) ++at;
    while (at < bytes.size() && std::isdigit(static_cast<unsigned char>(bytes[at]))) ++at;
    int v = 0;
    if (!kex::num::parseInt(std::string_view(bytes.constData() + start, size_t(at - start)), v)) return 0;
    return v;
}

// A value that is not finite is written as 0: the file gets no "nan".
std::string fixed6(double v) { return kex::num::fixed(geocheck::finite(v) ? v : 0.0, 6); }

}  // namespace

// A later tile line overwrites the values of an earlier one. The line must equal the keyword
// exactly, apart from a trailing carriage return; indented or lower-case forms do not count.
void SGNFormat::scanTile(const QByteArray& bytes, int& column, int& row) {
    column = row = -1;
    qsizetype at = 0;
    while (at < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', at);
        if (end < 0) end = bytes.size();
        qsizetype length = end - at;
        if (length > 0 && bytes[at + length - 1] == '\r') --length;
        const bool tileLine = QByteArrayView(bytes.constData() + at, length) == QByteArrayView("KACHELKOORD");
        // For a last line without a line end this moves beyond the size, which ends the loop. The
        // test below then keeps a keyword with nothing after it from setting a tile.
        at = end + 1;
        if (tileLine && at < bytes.size()) {
            column = readInt(bytes, at);
            row = readInt(bytes, at);
        }
    }
}

// The file is read twice: as raw bytes for the tile lines, which are not key and value pairs, and
// through IniFile for the sections. The failure code is set first, so every early return reports
// it.
bool SGNFormat::readSigns(const QString& file, int& column, int& row, QList<Sign>& signs, int& code) {
    code = kCannotRead;
    QByteArray bytes;
    if (!readCappedBytes(file, kMaxBytes, bytes).ok()) return false;
    scanTile(bytes, column, row);
    // Releases the raw copy before IniFile reads the same file again.
    bytes = QByteArray();
    if (column < 0 || row < 0) return false;
    IniFile ini(QFile::encodeName(file).constData());
    for (const std::string& name : ini.getSectionNames()) {
        // Compares the first four characters only, with case: Sign0 and Sign12 pass, sign0 does
        // not.
        if (name.compare(0, 4, "Sign") != 0) continue;
        ini.setSection(name);
        Sign s;
        s.text = codepage1252::toUnicode(QByteArray::fromStdString(ini.getString("Text", std::string())));
        s.x = number(ini, "P.x", 0.0);
        s.y = number(ini, "P.y", 0.0);
        s.height = number(ini, "Height", 0.0);
        s.distance = number(ini, "Distance", 0.0);
        s.alpha = number(ini, "Alpha", 0.0);
        s.textColor = colour(ini, "T");
        s.borderColor = colour(ini, "B");
        s.frameColor = colour(ini, "F");
        s.arrowColor = colour(ini, "A");
        signs << s;
    }
    code = kOk;
    return true;
}

// Expects an empty list, because a failure deletes everything in it, not just the points made
// here.
bool SGNFormat::makePoints(const QList<Sign>& signs, const SignGrid& grid, QList<POI*>& points) {
    for (const Sign& s : signs) {
        double l = 0.0, b = 0.0;
        if (!grid.sign2Geo(s.x, s.y, l, b)) {
            qDeleteAll(points);
            points.clear();
            return false;
        }
        auto* poi = new POI(1, 1);
        // P2D carries the longitude in x and the latitude in y.
        poi->setGeoPosition(P2D(l, b));
        poi->setText(2, s.text);
        poi->setTextColor(2, s.textColor);
        poi->setBorderColor(2, s.borderColor);
        poi->setFrameColor(2, s.frameColor);
        poi->setBackAlpha(2, s.alpha);
        poi->setDistance(2, s.distance);
        poi->setSignHeight(2, s.height);
        poi->setArrowColor(s.arrowColor);
        points << poi;
    }
    return true;
}

bool SGNFormat::import(const QString& file) {
    int column = -1, row = -1;
    QList<Sign> signs;
    if (!readSigns(file, column, row, signs, errorCode)) return false;
    WinBundesland chooser(nullptr, nullptr, false, {});
    // The file's tile has to be set before the grid is used, since sign2Geo offsets the edition's
    // origin by this column and row.
    chooser.setPart(column, row);
    if (!chooser.slotGetBundesland()) {
        errorCode = kOtherError;
        return false;
    }
    QList<POI*> points;
    if (!makePoints(signs, chooser.grid(), points)) {
        errorCode = kCannotRead;
        return false;
    }
    // Reached only when every sign has a position, so a bad sign late in the file cannot leave the
    // earlier ones behind as objects.
    GeoObjectManager* gom = GeoObjectManager::instance();
    for (POI* poi : std::as_const(points)) gom->addObject(poi);
    errorCode = kOk;
    return true;
}

// QSaveFile replaces the target only on commit, so an earlier return or an exception leaves an
// existing file as it was.
bool SGNFormat::writeSigns(const QString& file, const QList<POI*>& points, const SignGrid& grid, int& code) {
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly)) {
        code = kCannotOpen;
        return false;
    }
    std::string text;
    int index = 0;
    for (POI* poi : points) {
        // A point off the globe has no place on a sign tile.
        if (!geocheck::validPosition(poi->geoPosition())) continue;
        // Kinds 1 and 3 export the point's text, kinds 0 and 2 its name; any other kind keeps the
        // text empty.
        const int kind = poi->drawType2D();
        QString signText;
        if (kind == 1 || kind == 3)
            signText = poi->text(0, nullptr);
        else if (kind == 0 || kind == 2)
            signText = poi->name();
        signText.replace(u'\r', u' ');
        signText.replace(u'\n', u' ');
        bool has2D = false, has3D = false;
        // This call also sets has2D and so must come before the lines that test it. The one flag
        // decides for text, border, frame and alpha together: without it they are black, black,
        // (0.9, 0.9, 0.2) and 0.75.
        const RGBAColor textColor = poi->textColor(0, &has2D);
        const RGBAColor borderColor = has2D ? poi->borderColor(0, nullptr) : RGBAColor(0, 0, 0);
        const RGBAColor frameColor = has2D ? poi->frameColor(0, nullptr) : RGBAColor(0.9f, 0.9f, 0.2f);
        const double alpha = has2D ? poi->backAlpha(0, nullptr) : 0.75;
        // Sets has3D in the same way for height and arrow. Without it the sign gets distance 750,
        // height 850 and a grey arrow.
        const double distance = poi->distance(1, &has3D);
        const double height = has3D ? poi->signHeight(1, nullptr) : 850.0;
        const RGBAColor arrow = has3D ? poi->arrowColor(nullptr) : RGBAColor(0.6f, 0.6f, 0.6f);
        const RGBAColor textC = has2D ? textColor : RGBAColor(0, 0, 0);
        double x = 0.0, y = 0.0;
        // The result is not limited to the tile: a point 300 m west of its edge gets x = -300,
        // which sign2Geo turns back into the same place.
        grid.geo2Sign(poi->geoPosition().x, poi->geoPosition().y, x, y);
        auto value = [&](const char* key) -> std::string {
            const std::string k(key);
            if (k == "A.b") return fixed6(arrow.b);
            if (k == "A.g") return fixed6(arrow.g);
            if (k == "A.r") return fixed6(arrow.r);
            if (k == "Alpha") return fixed6(alpha);
            if (k == "B.b") return fixed6(borderColor.b);
            if (k == "B.g") return fixed6(borderColor.g);
            if (k == "B.r") return fixed6(borderColor.r);
            if (k == "Distance") return fixed6(has3D ? distance : 750.0);
            if (k == "F.b") return fixed6(frameColor.b);
            if (k == "F.g") return fixed6(frameColor.g);
            if (k == "F.r") return fixed6(frameColor.r);
            if (k == "Height") return fixed6(height);
            if (k == "P.x") return fixed6(x);
            if (k == "P.y") return fixed6(y);
            if (k == "P.z") return fixed6(poi->position3D().z);
            if (k == "T.b") return fixed6(textC.b);
            if (k == "T.g") return fixed6(textC.g);
            if (k == "T.r") return fixed6(textC.r);
            return codepage1252::fromUnicode(signText).toStdString();  // Text
        };
        // The index advances only for points that are written. Of three points whose second is off
        // the globe, the file holds Sign0 and Sign1.
        text += "[Sign" + std::to_string(index++) + "]\n";
        for (const Key& key : kKeys)
            text += padRight(key.name, 12) + "= " +
                    (key.constant ? std::string(key.constant) : value(key.name)) + "\n";
        text += "\n";
    }
    // The keyword needs a line of its own, as scanTile compares whole lines.
    text += "KACHELKOORD\n" + std::to_string(grid.column()) + "\n" + std::to_string(grid.tileRow()) + "\n";
    int writeCode = 0;
    if (!importexport::writeAndCommit(out, QByteArray::fromStdString(text), writeCode)) {
        code = kOtherError;
        return false;
    }
    code = kOk;
    return true;
}

bool SGNFormat::exportAll(const QString& file) {
    const QList<LCGeoObject*> selected = importexport::selection();
    if (selected.isEmpty()) {
        errorCode = kNothingSelected;
        return false;
    }
    QList<POI*> points;
    for (LCGeoObject* o : selected)
        if (POI* poi = dynamic_cast<POI*>(o)) points << poi;
    // Checked before the chooser opens, so the user is not asked for an edition when there is
    // nothing to write.
    if (points.isEmpty()) {
        errorCode = kNothingSuitable;
        return false;
    }
    WinBundesland chooser(nullptr, nullptr, false, {});
    chooser.setPart(5, 5);
    if (!chooser.slotGetBundesland()) {
        errorCode = kOtherError;
        return false;
    }
    // A SharedException thrown while the signs are built ends with the same code as a cancelled
    // chooser.
    try {
        return writeSigns(file, points, chooser.grid(), errorCode);
    } catch (const SharedException&) {
        errorCode = kOtherError;
        return false;
    }
}
