/*
 * Turns coded tag values into readable text through a fixed table that pairs a tag number with a
 * display name and, for some tags, an interpreting function. Many of these functions look one
 * SHORT up in a list of codes and fall back to "Reserved (n)"; others combine several values or
 * read raw bytes. A caller asks for the row index of a tag number, then takes the name and the
 * function from that row. A row with a null function leaves the text to the tag itself. The index
 * is a map built on the first lookup and only read after that.
 */
#include "photos/TagDescriptions.h"

#include "geometry/core/NumberText.h"
#include "photos/TiffTag.h"

#include <map>

namespace {

// Takes long long so that 16-bit tag values, int counts and the argument of reservedText all go
// through one conversion without loss.
std::string num(long long v) { return std::to_string(v); }

// A coded SHORT value: its text from the list, else "Reserved (n)".
std::string coded(uint16_t v, std::initializer_list<std::pair<int, const char*>> texts)
{
    // The list is scanned in order and the first equal code wins. The comparison is done in int,
    // where v is 0 to 65535, so a listed 65535 matches a stored 0xFFFF and a negative code would
    // match nothing.
    for (const auto& [code, text] : texts)
        if (code == v) return text;
    return reservedText(v);
}

// Two codes have a text here. Another scheme keeps its number, so 5 becomes "Reserved (5)".
std::string compression(const TiffTag& t)
{
    return coded(t.shortAt(0), {{1, "uncompressed"}, {6, "JPEG compression (thumbnails only)"}});
}
// Codes 0 and 1, the greyscale forms in TIFF, are not in the list and give "Reserved (0)" and
// "Reserved (1)".
std::string photometric(const TiffTag& t) { return coded(t.shortAt(0), {{2, "RGB"}, {6, "YCbCr"}}); }
// The texts say which visual edges row 0 and column 0 lie on. Codes 5 to 8 put the rows on a
// vertical edge, so width and height change places when such a picture is shown upright. Code 0 or
// 9 gives the reserved text.
std::string orientation(const TiffTag& t)
{
    return coded(
        t.shortAt(0),
        {{1, "The 0th row is at the visual top of the image, and the 0th column is the visual left-hand side"},
         {2, "The 0th row is at the visual top of the image, and the 0th column is the visual right-hand side."},
         {3, "The 0th row is at the visual bottom of the image, and the 0th column is the visual right-hand "
             "side."},
         {4, "The 0th row is at the visual bottom of the image, and the 0th column is the visual left-hand "
             "side."},
         {5, "The 0th row is the visual left-hand side of the image, and the 0th column is the visual top."},
         {6, "The 0th row is the visual right-hand side of the image, and the 0th column is the visual top."},
         {7, "The 0th row is the visual right-hand side of the image, and the 0th column is the visual bottom."},
         {8, "The 0th row is the visual left-hand side of the image, and the 0th column is the visual bottom."}});
}
std::string planar(const TiffTag& t) { return coded(t.shortAt(0), {{1, "chunky format"}, {2, "planar format"}}); }
// Two values together choose the text, so the single-code list does not fit here. The pair 2,1
// gives "YCbCr4:2:2" and 2,2 gives "YCbCr4:2:0"; a pair such as 1,1 is shown with both numbers,
// "Reserved (1,1)".
std::string subSampling(const TiffTag& t)
{
    const uint16_t a = t.shortAt(0), b = t.shortAt(1);
    if (a == 2 && b == 1) return "YCbCr4:2:2";
    if (a == 2 && b == 2) return "YCbCr4:2:0";
    return "Reserved (" + num(a) + "," + num(b) + ")";
}
std::string positioning(const TiffTag& t) { return coded(t.shortAt(0), {{1, "centered"}, {2, "co-sited"}}); }
// Code 1 is not listed and gives "Reserved (1)". The row of tag 296 uses this function; the focal
// plane unit, 41488, has a null interpreter and shows its generic text.
std::string resolutionUnit(const TiffTag& t) { return coded(t.shortAt(0), {{2, "inches"}, {3, "centimeters"}}); }

// The NUL-terminated parts within count bytes, joined with one blank.
std::string copyright(const TiffTag& t)
{
    // A null pointer means there are no characters to read. It must be tested before the loop,
    // which reads through the pointer for every index below count.
    const char* chars = t.ascii();
    if (!chars) return "";
    std::string out, part;
    // The loop runs to count rather than to the first NUL, because a NUL here separates parts
    // instead of ending the text. The bytes 'A', 0, 'B', 0 with count 4 give "A B".
    for (int i = 0; i < t.count; ++i) {
        if (chars[i] != '\0') {
            part += chars[i];
            continue;
        }
        // Empty parts are dropped, so NULs in a row or at the end add no blanks. The blank goes in
        // front of a part and only when something precedes it, which leaves none at the end.
        if (!part.empty()) out += (out.empty() ? "" : " ") + part;
        part.clear();
    }
    // Picks up a last part that runs up to count without a closing NUL; without this step its
    // characters would be lost.
    if (!part.empty()) out += (out.empty() ? "" : " ") + part;
    return out;
}

// Joins four raw bytes as they are, for version fields that store digits as characters without a
// closing NUL. Neither count nor a NUL ends the loop, so the result has a length of four in every
// case.
std::string fourCharacters(const TiffTag& t)
{
    std::string s;
    for (int i = 0; i < 4; ++i) s += static_cast<char>(t.undefinedAt(i));
    return s;
}
std::string exifVersion(const TiffTag& t) { return fourCharacters(t); }
std::string flashpixVersion(const TiffTag& t)
{
    // The comparison is made on the characters "0100", not on a number, so the leading zero
    // counts. Other characters appear in the text as read: "0200" gives "Reserved (0200)".
    const std::string v = fourCharacters(t);
    return v == "0100" ? "Flashpix Format Version 1.0" : "Reserved (" + v + ")";
}
std::string colorspace(const TiffTag& t) { return coded(t.shortAt(0), {{1, "sRGB"}, {65535, "Uncalibrated"}}); }

// Names the four component bytes in stored order, each name followed by a blank. The bytes 1, 2,
// 3, 0 give "Y Cb Cr does not exist " with the blank at the end.
std::string components(const TiffTag& t)
{
    static const char* const names[7] = {"does not exist", "Y", "Cb", "Cr", "R", "G", "B"};
    std::string out;
    for (int i = 0; i < 4; ++i) {
        // Bytes 0 to 6 are direct indexes into names, so the bound in the test below and the
        // length of that array have to change together.
        const uint8_t b = t.undefinedAt(i);
        if (b <= 6)
            out += std::string(names[b]) + " ";
        else  // the byte as a signed char, shown as an unsigned 16-bit number
            out = reservedText(static_cast<uint16_t>(static_cast<int16_t>(static_cast<int8_t>(b))));
    }
    return out;
}

// Codes 0 to 8 are covered without a gap; 9 is the first to give the reserved text.
std::string exposureProgram(const TiffTag& t)
{
    return coded(t.shortAt(0), {{0, "Not defined"},
                                {1, "Manual"},
                                {2, "Normal program"},
                                {3, "Aperture priority"},
                                {4, "Shutter priority"},
                                {5, "Creative program (biased toward depth of field)"},
                                {6, "Action program (biased toward fast shutter speed)"},
                                {7, "Portrait mode (for closeup photos with the background out of focus)"},
                                {8, "Landscape mode (for landscape photos with the background in focus)"}});
}
// Code 255 means another mode and has its own text, while 7 to 254 fall through to "Reserved (n)".
std::string meteringMode(const TiffTag& t)
{
    return coded(t.shortAt(0), {{0, "unknown"},
                                {1, "Average"},
                                {2, "CenterWeightedAverage"},
                                {3, "Spot"},
                                {4, "MultiSpot"},
                                {5, "Pattern"},
                                {6, "Partial"},
                                {255, "other"}});
}
// The codes are not contiguous: 5 to 8, 16 and 25 to 254 have no entry, so 16 gives "Reserved
// (16)". This is why the list pairs each code with its text instead of using the code as an index.
std::string lightSource(const TiffTag& t)
{
    return coded(t.shortAt(0), {{0, "unknown"},
                                {1, "Daylight"},
                                {2, "Fluorescent"},
                                {3, "Tungsten (incandescent light)"},
                                {4, "Flash"},
                                {9, "Fine weather"},
                                {10, "Cloudy weather"},
                                {11, "Shade"},
                                {12, "Daylight fluorescent (D 5700 \u2013 7100K)"},
                                {13, "Day white fluorescent (N 4600 \u2013 5400K)"},
                                {14, "Cool white fluorescent (W 3900 \u2013 4500K)"},
                                {15, "White fluorescent (WW 3200 \u2013 3700K)"},
                                {17, "Standard light A"},
                                {18, "Standard light B"},
                                {19, "Standard light C"},
                                {20, "D55"},
                                {21, "D65"},
                                {22, "D75"},
                                {23, "D50"},
                                {24, "ISO studio tungsten"},
                                {255, "other light source"}});
}
// The value is a set of bits, but it is matched as a whole number. For example, 25 is 16 + 8 + 1,
// auto mode with the flash fired, and 89 adds 64 for red-eye reduction. A combination that is not
// listed, such as 8, is not taken apart and gives "Reserved (8)".
std::string flash(const TiffTag& t)
{
    return coded(t.shortAt(0),
                 {{0, "Flash did not fire."},
                  {1, "Flash fired."},
                  {5, "Strobe return light not detected."},
                  {7, "Strobe return light detected."},
                  {9, "Flash fired, compulsory flash mode"},
                  {13, "Flash fired, compulsory flash mode, return light not detected"},
                  {15, "Flash fired, compulsory flash mode, return light detected"},
                  {16, "Flash did not fire, compulsory flash mode"},
                  {24, "Flash did not fire, auto mode"},
                  {25, "Flash fired, auto mode"},
                  {29, "Flash fired, auto mode, return light not detected"},
                  {31, "Flash fired, auto mode, return light detected"},
                  {32, "No flash function"},
                  {65, "Flash fired, red-eye reduction mode"},
                  {69, "Flash fired, red-eye reduction mode, return light not detected"},
                  {71, "Flash fired, red-eye reduction mode, return light detected"},
                  {73, "Flash fired, compulsory flash mode, red-eye reduction mode"},
                  {77, "Flash fired, compulsory flash mode, red-eye reduction mode, return light not detected"},
                  {79, "Flash fired, compulsory flash mode, red-eye reduction mode, return light detected"},
                  {89, "Flash fired, auto mode, red-eye reduction mode"},
                  {93, "Flash fired, auto mode, return light not detected, red-eye reduction mode"},
                  {95, "Flash fired, auto mode, return light detected, red-eye reduction mode"}});
}
std::string subjectArea(const TiffTag& t)
{
    // Shortens the reads below; the index passed in must stay under the count of the case that
    // uses it.
    const auto v = [&](int i) { return num(t.shortAt(i)); };
    // The number of values, not a code, tells the shape: two are a point, three a circle with its
    // diameter, four a rectangle with width and height. The values 100, 80, 20 give "subject in
    // circle x=100, y=80, diameter=20". For another count the number in the reserved text is the
    // count itself.
    switch (t.count) {
    case 2: return "subject at point x=" + v(0) + ", y=" + v(1);
    case 3: return "subject in circle x=" + v(0) + ", y=" + v(1) + ", diameter=" + v(2);
    case 4:
        return "subject in recangle x=" + v(0) + ", y=" + v(1) + ", area width=" + v(2) + ", area height=" + v(3);
    default: return reservedText(t.count);
    }
}
// Codes 1 and 6 have no entry, so they show as "Reserved (1)" and "Reserved (6)".
std::string sensingMethod(const TiffTag& t)
{
    return coded(t.shortAt(0), {{2, "One-chip color area sensor"},
                                {3, "Two-chip color area sensor"},
                                {4, "Three-chip color area sensor"},
                                {5, "Color sequential area sensor"},
                                {7, "Trilinear sensor"},
                                {8, "Color sequential linear sensor"}});
}
// The value is a single byte of type UNDEFINED, so it is read with undefinedAt rather than with
// the SHORT reader the coded lists use.
std::string sceneType(const TiffTag& t)
{
    const uint8_t v = t.undefinedAt(0);
    return v == 1 ? "A directly photographed image" : reservedText(v);
}
std::string customRendered(const TiffTag& t)
{
    return coded(t.shortAt(0), {{0, "Normal process"}, {1, "Custom process"}});
}
std::string exposureMode(const TiffTag& t)
{
    return coded(t.shortAt(0), {{0, "Auto exposure"}, {1, "Manual exposure"}, {2, "Auto bracket"}});
}
std::string whiteBalance(const TiffTag& t)
{
    return coded(t.shortAt(0), {{0, "Auto white balance"}, {1, "Manual white balance"}});
}
std::string sceneCapture(const TiffTag& t)
{
    return coded(t.shortAt(0), {{0, "Standard"}, {1, "Landscape"}, {2, "Portrait"}, {3, "Night scene"}});
}
// Code 0 is a real setting, "None", and not a sign of a missing value. The codes pair up by
// strength: 1 and 2 raise the gain, 3 and 4 lower it.
std::string gainControl(const TiffTag& t)
{
    return coded(t.shortAt(0), {{0, "None"},
                                {1, "Low gain up"},
                                {2, "High gain up"},
                                {3, "Low gain down"},
                                {4, "High gain down"}});
}
// Serves two rows of the table, contrast (41992) and sharpness (41994), so a changed text shows up
// for both. Saturation has its own function because its codes 1 and 2 read as low and high.
std::string softHard(const TiffTag& t) { return coded(t.shortAt(0), {{0, "Normal"}, {1, "Soft"}, {2, "Hard"}}); }
std::string saturation(const TiffTag& t)
{
    return coded(t.shortAt(0), {{0, "Normal"}, {1, "Low saturation"}, {2, "High saturation"}});
}
std::string distanceRange(const TiffTag& t)
{
    return coded(t.shortAt(0), {{0, "unknown"}, {1, "Macro"}, {2, "Close view"}, {3, "Distant view"}});
}
std::string brightness(const TiffTag& t)
{
    const TiffSRational r = t.srationalAt(0);
    // A numerator of -1 is a marker, not a measurement, and is tested first: -1/0 gives "Unknown",
    // not the text for a zero denominator. It also means that -1/100 is never shown as a number.
    if (r.numerator == -1) return "Unknown";
    if (r.denominator == 0) return "Brightness unknown";
    // The numerator becomes a double before the division. Dividing the two integers would cut 7/2
    // down to 3, while this gives 3.5 to the formatter.
    return kex::num::fixed(static_cast<double>(r.numerator) / r.denominator, 2);
}
std::string subjectDistance(const TiffTag& t)
{
    const TiffRational r = t.rationalAt(0);
    // All 32 bits set in the unsigned numerator mark infinity, whatever the denominator is. The
    // test comes before the one for a zero denominator, so 0xFFFFFFFF/0 also reads "Infinity".
    if (r.numerator == 0xFFFFFFFFu) return "Infinity";
    if (r.denominator == 0) return "Distance unknown";
    return kex::num::fixed(static_cast<double>(r.numerator) / r.denominator, 2);
}

std::string userComment(const TiffTag& t)
{
    // The first eight bytes name the character code of the comment; the comment's own bytes start
    // at index 8.
    uint8_t code[8];
    for (int i = 0; i < 8; ++i) code[i] = t.undefinedAt(i);
    // Compares all eight bytes: the first length bytes with the name and the rest with 0. "ASCII"
    // followed by three zero bytes matches, but "ASCII" padded with blanks does not and ends up in
    // the hexadecimal text below.
    const auto is = [&](const char* name, int length) {
        for (int i = 0; i < 8; ++i)
            if (code[i] != (i < length ? static_cast<uint8_t>(name[i]) : 0)) return false;
        return true;
    };
    if (is("ASCII", 5)) {
        std::string out;
        // Reads to the end of count and turns each NUL into a comma instead of stopping, so text
        // after a NUL stays visible: "ab", NUL, "cd" gives "ab,cd", and NULs at the end become
        // commas too. A count of 8 or less gives an empty text.
        for (int i = 8; i < t.count; ++i) {
            const uint8_t c = t.undefinedAt(i);
            out += c ? static_cast<char>(c) : ',';
        }
        return out;
    }
    if (is("JIS", 3)) return "Nicht interpretierbar: JIS momentan nicht unterstützt";
    if (is("UNICODE", 7)) return "Nicht interpretierbar: Unicode momentan nicht unterstützt";
    // With length 0 the name is not read, so this matches when all eight bytes are zero. That
    // field has its own message and does not reach the list of byte codes.
    if (is("", 0)) return "Nicht interpretierbar: Undefined momentan nicht unterstützt";
    static const char hex[] = "0123456789abcdef";
    std::string codes;
    for (int i = 0; i < 8; ++i) {
        if (i) codes += ' ';
        // The high digit is left out for bytes below 16, so 0x0A is shown as "a" and 0x41 as "41".
        // The blanks between the bytes keep this unambiguous.
        if (code[i] >= 16) codes += hex[code[i] >> 4];
        codes += hex[code[i] & 15];
    }
    return "Reserved: Unknown encoder (" + codes + ")";
}

std::string gpsVersion(const TiffTag& t)
{
    const uint8_t* b = t.bytes();
    // No bytes, no version: this returns before b is read in the loop.
    if (!b) return "Nicht interpretierbar";
    std::string out;
    // Four numbers come out for any count, with 0 in place of bytes past the end. The bytes 2, 2,
    // 0, 0 give "2 2 0 0", and the two bytes 2, 3 give "2 3 0 0".
    for (int i = 0; i < 4; ++i) {
        if (i) out += ' ';
        out += static_cast<char>('0' + (i < t.count ? b[i] : 0));
    }
    return out;
}

// Rows need not be sorted, since lookups go through the map in tagDescriptionIndex, but a row's
// position is its index. Where a tag number appears twice, the earlier row is the one found. An
// interpreter has to suit the type its tag is stored with: it reads through shortAt, undefinedAt
// or a similar accessor without checking the type first.
const TagDescription kRows[] = {
    // TIFF and IFD0 tags
    {254, "New Subfile Type", nullptr},
    {255, "Subfile Type", nullptr},
    {263, "Threshholding", nullptr},
    {264, "Cell Width", nullptr},
    {265, "Cell Length", nullptr},
    {280, "Min Sample Value", nullptr},
    {281, "Max Sample Value", nullptr},
    {285, "Page Name", nullptr},
    {286, "X Position", nullptr},
    {287, "Y Position", nullptr},
    {288, "Free Offsets", nullptr},
    {289, "Free Byte Counts", nullptr},
    {290, "Gray Response Unit", nullptr},
    {291, "Gray Response Curve", nullptr},
    {292, "T4 Options", nullptr},
    {293, "T6 Options", nullptr},
    {297, "Page Number", nullptr},
    {316, "Host Computer", nullptr},
    {317, "Predictor", nullptr},
    {270, "Image Desciption", nullptr},
    {271, "Make", nullptr},
    {272, "Model", nullptr},
    {274, "Orientation", orientation},
    {282, "X Resolution", nullptr},
    {283, "Y Resolution", nullptr},
    {296, "Resolution unit", resolutionUnit},
    {305, "Software", nullptr},
    {306, "Date and Time", nullptr},
    {318, "White point", nullptr},
    {319, "Primary Chromaticities", nullptr},
    {529, "YCbCr Coefficients", nullptr},
    {531, "YCbCr Positioning", positioning},
    {532, "Reference black white", nullptr},
    {33432, "Copyright", copyright},
    {34665, "Exif offset", nullptr},
    {34853, "GPS offset", nullptr},
    {256, "Image Width", nullptr},
    {257, "Image Length", nullptr},
    {258, "Bits per Sample", nullptr},
    {259, "Compression", compression},
    {262, "Photometric Interpretation", photometric},
    {273, "Strip Offset", nullptr},
    {277, "Samples per Pixel", nullptr},
    {278, "Rows per Strip", nullptr},
    {279, "Strip Byte Counts", nullptr},
    {284, "Planar Configuration", planar},
    {513, "Jpeg IF Offset", nullptr},
    {514, "Jpeg IF ByteCount", nullptr},
    {530, "YCbCr Sub Sampling", subSampling},
    {301, "Transfer function", nullptr},
    {315, "Person who created the image", nullptr},
    // Exif tags
    {33434, "Exposure time [s]", nullptr},
    {33437, "F number", nullptr},
    {34850, "Exposure program", exposureProgram},
    {34855, "Iso speed rating", nullptr},
    {36864, "Exif version", exifVersion},
    {36867, "Datetime original", nullptr},
    {36868, "Datetime digitized", nullptr},
    {37520, "DateTime subseconds", nullptr},
    {37521, "DateTimeOriginal subseconds", nullptr},
    {37522, "DateTimeDigitized subseconds", nullptr},
    {37121, "Component configuration", components},
    {37122, "Compressed bits per pixel", nullptr},
    {37377, "Shutter speed value", nullptr},
    {37378, "Aperture value", nullptr},
    {37379, "Brightness value", brightness},
    {37380, "Exposure bias value", nullptr},
    {37381, "Max aperture value", nullptr},
    {37382, "Subject distance", subjectDistance},
    {37396, "Subject area", subjectArea},
    {37383, "Metering mode", meteringMode},
    {37384, "Light source", lightSource},
    {37385, "Flash", flash},
    {41483, "Flash energy [Beam Candle Power Seconds]", nullptr},
    {37386, "Focal length [mm]", nullptr},
    {37500, "Maker note", nullptr},
    {37510, "User comment", userComment},
    {40960, "Flashpix version", flashpixVersion},
    {40961, "Colorspace", colorspace},
    {40962, "Exif image width", nullptr},
    {40963, "Exif image height", nullptr},
    {40964, "Related sound file", nullptr},
    {40965, "Exif interoperability ofs", nullptr},
    {41486, "Focalplane x resolution", nullptr},
    {41487, "Focalplane y resolution", nullptr},
    {41488, "Focal plane resolution unit", nullptr},
    {41493, "Exposure Index", nullptr},
    {41495, "Sensing Method", sensingMethod},
    {41728, "File Source", nullptr},
    {41729, "Scene Type", sceneType},
    {41730, "CFA Pattern", nullptr},
    {41985, "Custom Rendered", customRendered},
    {41986, "Exposure Mode", exposureMode},
    {41987, "White Balance", whiteBalance},
    {41988, "Digital Zoom Ratio", nullptr},
    {41989, "Focal Length In 35mm Film", nullptr},
    {41990, "Scene Capture Type", sceneCapture},
    {41991, "Gain Control", gainControl},
    {41992, "Contrast", softHard},
    {41993, "Saturation", saturation},
    {41994, "Sharpness", softHard},
    {41995, "Device Setting Description", nullptr},
    {41996, "Subject Distance Range", distanceRange},
    {42016, "Image Unique ID", nullptr},
    // GPS tags
    {0, "GPS tag version", gpsVersion},
    {1, "North or South Latitude", nullptr},
    {2, "Latitude", nullptr},
    {3, "East or West Longitude", nullptr},
    {4, "Longitude", nullptr},
    {5, "Altitude reference", nullptr},
    {6, "Altitude", nullptr},
    {7, "GPS time (atomic clock)", nullptr},
    {8, "GPS satellites used for measurement", nullptr},
    {9, "GPS receiver status", nullptr},
    {10, "GPS measurement mode", nullptr},
    {11, "Measurement precision", nullptr},
    {12, "Speed unit", nullptr},
    {13, "Speed of GPS receiver", nullptr},
    {14, "Reference for direction of movement", nullptr},
    {15, "Direction of movement", nullptr},
    {16, "Reference for direction of image", nullptr},
    {17, "Direction of image", nullptr},
    {18, "Geodetic survey data used", nullptr},
    {19, "Reference for latitude of destination", nullptr},
    {20, "Latitude of destination", nullptr},
    {21, "Reference for longitude of destination", nullptr},
    {22, "Longitude of destination", nullptr},
    {23, "Reference for bearing of destination", nullptr},
    {24, "Bearing of destination", nullptr},
    {25, "Reference for distance to destination", nullptr},
    {26, "Distance to destination", nullptr},
    {27, "Name of GPS processing method", nullptr},
    {28, "Name of GPS area", nullptr},
    {29, "GPS date", nullptr},
    {30, "GPS differential correction", nullptr},
};

}  // namespace

// Also called by the interpreters above, which can use it before this point because the header
// declares it.
std::string reservedText(long long n) { return "Reserved (" + num(n) + ")"; }

// Points to static storage: the rows live as long as the program and must not be freed. Valid
// indexes run from 0 to tagDescriptionCount() - 1.
const TagDescription* tagDescriptions() { return kRows; }
// Computed from the array, so a new row is counted without a change here.
int tagDescriptionCount() { return static_cast<int>(sizeof(kRows) / sizeof(kRows[0])); }

uint16_t tagDescriptionIndex(uint16_t tag)
{
    // Filled once, on the first call; the language makes this initialization of a local static
    // safe when several threads arrive together. Later calls only search the map.
    static const std::map<uint16_t, uint16_t> index = [] {
        std::map<uint16_t, uint16_t> m;
        // Runs from the last row to the first because a later assignment replaces an earlier one,
        // which leaves the lowest index for a repeated tag. Tag 254 ends up with index 0 and 255
        // with 1.
        for (int i = tagDescriptionCount() - 1; i >= 0; --i) m[kRows[i].tag] = static_cast<uint16_t>(i);
        return m;
    }();
    const auto it = index.find(tag);
    // 0xFFFF stands for "no row", so the table must stay shorter than 65536 rows. A caller has to
    // test for it before using the result as an index.
    return it == index.end() ? 0xFFFF : it->second;
}
