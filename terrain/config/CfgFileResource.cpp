/*
 * Reads a text configuration of a terrain scene into the fields of one resource object. Opening by
 * name resets the object, stores the file name and then runs two passes over the same file: one
 * takes the scene settings, the other collects the material blocks. Both passes share a line
 * reader that hands over an upper-cased key and the raw rest of the line, and each ignores keys it
 * doesn't know. The value helpers differ in what they do with unreadable text: some keep the old
 * value, others write a default.
 */
#include "terrain/config/CfgFileResource.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "geometry/core/NumberText.h"
#include "terrain/core/DataPath.h"

namespace {

using kex::num::scanC;

// The cast matters: passing a negative char to isalnum is undefined, and bytes above 127 are
// negative where char is signed.
bool isWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }
bool isNameChar(char c) { return isWordChar(c) || std::strchr("+-./:\\", c) != nullptr; }
bool isBlank(char c) { return c == ' ' || c == '\t'; }

// One line split into its upper-cased key and the value after it.
struct CfgLine {
    // For "sizex 512" the key is "SIZEX" and the value " 512": the blank after the key and the
    // line end stay in the value, so each reader has to cope with them.
    std::string key;
    std::string value;
};

// Reads the file in lines of at most 499 characters (longer lines come in
// pieces) and calls `handle` for every line with a key.
template <class F>
bool forEachLine(CCfgFileResource& resource, const std::string& fileName, F handle) {
    // A true result says only that the file could be opened; an empty file, or one without a known
    // key, also gives true.
    FILE* f = std::fopen(resolveExistingPath(fileName).c_str(), "r");
    if (!f) {
        resource.setError("Can't open file");
        return false;
    }
    char buffer[500];
    while (std::fgets(buffer, sizeof buffer, f)) {
        const char* p = buffer;
        while (isBlank(*p)) ++p;
        if (*p == '\0' || *p == '\n' || *p == '\r' || *p == '#') continue;
        CfgLine line;
        while (isWordChar(*p)) line.key += char(std::toupper(static_cast<unsigned char>(*p++)));
        // A line that starts with something other than a letter, digit or underscore has no key
        // and is skipped like a comment.
        if (line.key.empty()) continue;
        line.value = p;
        handle(line);
    }
    std::fclose(f);
    return true;
}

// The first file name of a value: separators skipped, then the longest run of
// name characters; backslashes become slashes.
std::string fileNameOf(const std::string& value) {
    // Blanks, quotes and equals signs all count as separators. A value of ="maps\alps.dat" gives
    // maps/alps.dat, while a name with a blank in it ends at that blank. Without any name
    // character the result is empty.
    size_t i = 0;
    while (i < value.size() && !isNameChar(value[i])) ++i;
    size_t j = i;
    while (j < value.size() && isNameChar(value[j])) ++j;
    return normalizeSeparators(value.substr(i, j - i));
}

std::string trimmedLeft(const std::string& s) {
    size_t i = 0;
    while (i < s.size() && isBlank(s[i])) ++i;
    return s.substr(i);
}

// The first blank-separated word.
std::string firstWord(const std::string& value, size_t* end = nullptr) {
    size_t i = 0;
    while (i < value.size() && std::isspace(static_cast<unsigned char>(value[i]))) ++i;
    size_t j = i;
    while (j < value.size() && !std::isspace(static_cast<unsigned char>(value[j]))) ++j;
    // The end offset refers to the untrimmed value, so a caller can go on reading right behind the
    // word.
    if (end) *end = j;
    return value.substr(i, j - i);
}

// All or nothing: with fewer than three numbers the vector becomes 0 0 0 1 instead of keeping its
// old content. The target needs room for four floats.
void readVector(const std::string& value, float* v) {
    float x, y, z;
    if (scanC(value.c_str(), "%f %f %f", &x, &y, &z) == 3) {
        v[0] = x, v[1] = y, v[2] = z, v[3] = 1;
    } else {
        v[0] = v[1] = v[2] = 0, v[3] = 1;
    }
}

// Needs all four components. "0.5 0.5 0.5" has only three, so the whole colour comes from the
// fallback and none of the numbers read is used.
void readColor(const std::string& value, CfgColor& c, const CfgColor& fallback) {
    float r, g, b, a;
    if (scanC(value.c_str(), "%f %f %f %f", &r, &g, &b, &a) == 4) {
        c.v[0] = r, c.v[1] = g, c.v[2] = b, c.v[3] = a;
    } else {
        c = fallback;
    }
}

// Leaves the target as it was when no number can be read, so the value from reset() or from an
// earlier line survives. The format has to match T: %f for float, %d for int.
template <class T>
void readNumber(const std::string& value, const char* format, T& target) {
    T v;
    if (scanC(value.c_str(), format, &v) == 1) target = v;
}

}  // namespace

CCfgFileResource::CCfgFileResource() { reset(); }
CCfgFileResource::~CCfgFileResource() = default;

// Gives every setting a defined start value. The parsers write only what the file mentions and
// append to the lists, so without this a second open would mix the old scene with the new one.
void CCfgFileResource::reset() {
    CFileResource::reset();
    flags = 0;
    modelFileName.clear();
    std::fill(north, north + 4, 1.0f);
    std::fill(south, south + 4, 1.0f);
    cameraFileName.clear();
    animationTime = cameraScale = fixedEpsilon = 0;
    overviewMode = normalMode = sizeX = sizeY = 0;
    scaleZ = 0;
    cameraNumber = frontSphere = frontSphereStart = sphere = sphereStart = 0;
    directionMode = 0;
    spherePositions.clear();
    materials.clear();
}

// Drops the materials but leaves the scene settings in place; only reset() clears those.
void CCfgFileResource::release() {
    materials.clear();
    CFileResource::release();
}

std::string CCfgFileResource::toString() const {
    return kex::num::formatC("CfgFileResource %p", static_cast<const void*>(this));
}

bool CCfgFileResource::open(const FileOpenRequest& request) { return openByName(request.fileName); }

bool CCfgFileResource::openByName(const std::string& name) {
    // The argument may refer to this object's own stored name, which the reset could change, so a
    // copy is taken first.
    std::string keep = name;
    reset();
    setFileName(keep);
    return readConfigFile();
}

bool CCfgFileResource::readConfigFile() {
    // The materials are not tried when the first pass can't open the file.
    if (!parseSceneSettings(fileName())) return false;
    return parseMaterials(fileName());
}

bool CCfgFileResource::parseSceneSettings(const std::string& file) {
    return forEachLine(*this, file, [this](const CfgLine& l) {
        const std::string& k = l.key;
        const std::string& v = l.value;
        if (k == "PARAMMRMODEL") {
            modelFileName = fileNameOf(v);
        } else if (k == "BACKGROUND") {
            flags |= 1;
        } else if (k == "NORTH") {
            readVector(v, north);
        } else if (k == "SOUTH") {
            readVector(v, south);
        } else if (k == "HORIZON") {
            float h;
            if (scanC(v.c_str(), "%f", &h) != 1) flags &= ~2;
        } else if (k == "VERTICAL") {
            // This key and the next one write the same field, so the later line in the file wins.
            directionMode = 0;
        } else if (k == "ARBITRARY_DIRECTION") {
            directionMode = 1;
        } else if (k == "CAMERAS") {
            cameraFileName = fileNameOf(v);
        } else if (k == "ANIM_TIME") {
            readNumber(v, "%f", animationTime);
        } else if (k == "CAMERA_SCALE") {
            readNumber(v, "%f", cameraScale);
        } else if (k == "OVERLOOKMODE") {
            readNumber(v, "%d", overviewMode);
        } else if (k == "NORMALMODE") {
            readNumber(v, "%d", normalMode);
        } else if (k == "SIZEX") {
            readNumber(v, "%d", sizeX);
        } else if (k == "SIZEY") {
            readNumber(v, "%d", sizeY);
        } else if (k == "SCALEZ") {
            readNumber(v, "%f", scaleZ);
        } else if (k == "CAMERANUMBER") {
            readNumber(v, "%d", cameraNumber);
        } else if (k == "FRONTSPHERE") {
            readNumber(v, "%d", frontSphere);
        } else if (k == "FS_START") {
            readNumber(v, "%d", frontSphereStart);
        } else if (k == "SPHERE") {
            readNumber(v, "%d", sphere);
        } else if (k == "SPHEREPOS") {
            double x, y;
            // Each line with two readable numbers adds one position, in file order; a line with
            // fewer adds nothing.
            if (scanC(v.c_str(), "%lf %lf", &x, &y) == 2) spherePositions.emplace_back(x, y);
        } else if (k == "SPHERESTART") {
            readNumber(v, "%d", sphereStart);
        } else if (k == "FIXED_EPS") {
            readNumber(v, "%f", fixedEpsilon);
        }
        // Every other key (the display settings of the scene among them) is
        // read elsewhere or unknown.
    });
}

bool CCfgFileResource::parseMaterials(const std::string& file) {
    // Lives across the lines of the pass: keys fill it in any order until ENDMATERIAL stores it.
    CfgMaterial current;
    const CfgMaterial defaults;
    return forEachLine(*this, file, [&](const CfgLine& l) {
        const std::string& k = l.key;
        const std::string& v = l.value;
        if (k == "AMBIENT") {
            readColor(v, current.ambient, defaults.ambient);
        } else if (k == "DIFFUSE") {
            readColor(v, current.diffuse, defaults.diffuse);
        } else if (k == "SPECULAR") {
            readColor(v, current.specular, defaults.specular);
        } else if (k == "EMISSIVE") {
            readColor(v, current.emissive, defaults.emissive);
        } else if (k == "SHININESS") {
            float s;
            current.shininess = scanC(v.c_str(), "%f", &s) == 1 ? s : 0.0f;
        } else if (k == "MATERIALNAME") {
            std::string name = trimmedLeft(v);
            // The value still carries the line end, which must not become part of the name; blanks
            // inside the name stay.
            name.erase(std::remove_if(name.begin(), name.end(), [](char c) { return c == '\n' || c == '\r'; }),
                       name.end());
            current.name = name;
        } else if (k == "TEXTUREPIC") {
            current.texturePicture = fileNameOf(v);
        } else if (k == "DETAILPIC") {
            size_t end = 0;
            // Takes the whole word up to the next white space, so characters that fileNameOf would
            // stop at are kept here. A material can have several of these lines, and each adds a
            // picture.
            std::string word = firstWord(v, &end);
            if (!word.empty()) {
                float w;
                float weight = scanC(v.c_str() + end, "%f", &w) == 1 ? w : 1.0f;
                // "rock.png 1.7" is stored with weight 1, "rock.png -2" with 0, and "rock.png"
                // alone with 1.
                weight = std::clamp(weight, 0.0f, 1.0f);
                current.detailPictures.push_back({normalizeSeparators(word), weight});
            }
        } else if (k == "TEXTUREMODE") {
            std::string word = firstWord(v);
            // Unlike the key, the word is compared as written: "BLEND" gives blend, while "blend",
            // an unknown word or no word gives decal.
            current.textureMode = word == "MODULATE" ? "modulate" : word == "BLEND" ? "blend" : "decal";
        } else if (k == "MESHDISPLAYMODE") {
            // A key without a value changes nothing, whereas a word that isn't a number sets -1.
            if (!firstWord(v).empty()) {
                int m;
                current.meshDisplayMode = scanC(v.c_str(), "%d", &m) == 1 ? m : -1;
            }
        } else if (k == "MIPMAPPING_FOR_THIS_TEXTURE") {
            int m;
            // Nonzero sets the bit and zero clears it, with the other bits untouched; without a
            // number the flags stay as they are.
            if (scanC(v.c_str(), "%d", &m) == 1) current.flags = m ? current.flags | 8 : current.flags & ~8;
        } else if (k == "LOWRES_MIPMAPPING") {
            int m;
            if (scanC(v.c_str(), "%d", &m) == 1) current.flags = m ? current.flags | 16 : current.flags & ~16;
        } else if (k == "ENDMATERIAL") {
            // Only this key stores a material, so values after the last ENDMATERIAL are not kept.
            // Starting afresh stops colours and detail pictures from carrying over into the next
            // block.
            materials.push_back(current);
            current = CfgMaterial();
        }
    });
}
