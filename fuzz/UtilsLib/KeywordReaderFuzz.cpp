// The keyword file (the 3D scene description and its kind): every line's
// parameters taken by a getter that its keyword selects, bound keywords
// filled, and a file read to its end saved back with the bound lines rebuilt.
// The fatal-error handler throws, as an application's does for a file it loads.
#include "fuzz/support/Fuzz.h"

#include "UtilsLib/KeywordReader.h"

#include <QHash>

#include <stdexcept>

namespace {

void throwingHandlers() {
    static const bool done = [] {
        KeywordReader::setFatalErrorHandler([](const QString& text) { throw KeywordReaderError(text); });
        KeywordReader::setWarningHandler([](const QString&) {});
        return true;
    }();
    (void)done;
}

struct Bound {
    QString name;
    int size[2] = {0, 0};
    double range[3] = {0, 0, 0};
    float fog[2] = {0, 0};
    P3D eye;
    P2D corner;

    void link(KeywordReader& r) {
        r.linkChar("NAME", &name);
        r.linkInt("SIZE", &size[0], &size[1]);
        r.linkDouble("RANGE", &range[0], &range[1], &range[2]);
        r.linkFloat("FOG", &fog[0], &fog[1]);
        r.linkP3D("EYE", &eye);
        r.linkP2D("CORNER", &corner);
    }
};

// One of the getters, chosen by the keyword, so that the fuzzer can steer it.
void takeParameters(KeywordReader& r, const QString& line) {
    const QString keyword = line.section(QLatin1Char(' '), 0, 0).toUpper();
    int i[4];
    float f[4];
    double d[4];
    switch (qHash(keyword) % 14) {
        case 0:
            r.getString();
            break;
        case 1:
            r.getBool();
            break;
        case 2:
            r.getInt();
            break;
        case 3:
            r.getFloat();
            break;
        case 4:
            r.getDouble();
            break;
        case 5:
            r.getInt(&i[0], &i[1], &i[2], &i[3]);
            break;
        case 6:
            r.getFloat(&f[0], &f[1], &f[2]);
            break;
        case 7:
            r.getDouble(&d[0], &d[1]);
            break;
        case 8:
            r.getP2D();
            break;
        case 9:
            r.getP3D();
            break;
        case 10:
            r.getColor();
            break;
        case 11:
            r.getColorVar();
            break;
        case 12:
            r.getRGBAColor();
            break;
        default:
            r.getColorvec();
            break;
    }
}

}  // namespace

GLIDORA_FUZZ_SEEDS(seeds) {
    throwingHandlers();
    const std::string scene =
        "# Szene\n"
        "NAME Gipfelblick\n"
        "SIZE 640 480\n"
        "RANGE 1 2.5 1e4\n"
        "FOG 0.25 0.75\n"
        "EYE 3512345.5 5412345.25 1200\n"
        "CORNER -1.5 2\n"
        "LIGHT 0.5 0.5 1\n"
        "COLOR 255 128 0\n"
        "AMBIENT 0.2 0.2 0.2 1\n"
        "SHADOW on\n";
    KeywordReader r(fuzz::writeInput("seed-scene_base.txt", scene).c_str());
    Bound b;
    b.link(r);
    while (r.nextLine()) {
    }
    b.size[0] = 1024;
    b.eye = P3D(3512000, 5412000, 950.5);
    b.name = QStringLiteral("Tal ü");
    const std::string saved = seeds.scratch("scene.txt");
    r.save(saved.c_str());
    seeds.addFile("scene.txt", saved);
}

GLIDORA_FUZZ_TARGET(data, size) {
    throwingHandlers();
    const std::string path = fuzz::writeInput("input.txt", data, size);
    try {
        KeywordReader r(path.c_str());
        Bound b;
        b.link(r);
        while (r.nextLine()) takeParameters(r, r.getLine());
        r.save((fuzz::scratchDir() + "/output.txt").c_str());
    } catch (const KeywordReaderError&) {
        // The file is refused; the reader is dropped with it.
    }
}
