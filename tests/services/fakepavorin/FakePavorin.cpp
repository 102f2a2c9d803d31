// A stand-in for the training library: it reports the version it was built
// with, counts its initialisations, keeps the callbacks it is given and, in
// PV_Execute, runs a script of callbacks that the test sets, writing what
// they answer into a log. Built three times: version 2006, version 2005, and
// without PV_Initialize.
#include "services/PavorinApi.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#ifndef FAKE_PAVORIN_VERSION
// Applies only if the build defines no version of its own.
#define FAKE_PAVORIN_VERSION 2006
#endif

// C linkage keeps the names unmangled, so that they can be looked up as plain text, and default
// visibility exports them even in a build that hides symbols.
#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Holds one pointer for each entry of PV_SETTER_LIST, and each member bears the name of its
// setter. So cb.PV_SetCloseCallback() calls the stored callback, not the exported function.
struct Callbacks {
#define FAKE_MEMBER(setter, type) type setter = nullptr;
    PV_SETTER_LIST(FAKE_MEMBER)
#undef FAKE_MEMBER
};

Callbacks cb;
int initializeCalls = 0;
int setterCalls = 0;
std::string script;
std::string logText;
std::string headersText;
// The course that "products" and "showpath" pass on: the answer to the last "getpath", which may
// be null, or ownCourse after "course".
const PV_Course* lastPath = nullptr;
PV_Course ownCourse{};
// Backs ownCourse.points, so it has to live as long as that course is in use.
std::vector<PV_CoursePoint> ownPoints;
std::vector<unsigned char> pixels;

void log(const std::string& entry) {
    if (!logText.empty()) logText += ';';
    logText += entry;
}

// Runs one line of the script. A command that is unknown, or whose callback was not set, does
// nothing and logs nothing. Arguments left out stay 0 or empty.
void run(const std::string& line) {
    std::istringstream in(line);
    std::string cmd;
    in >> cmd;
    if (cmd == "close" && cb.PV_SetCloseCallback) {
        cb.PV_SetCloseCallback();
    } else if (cmd == "lang" && cb.PV_SetGetLangIDCallback) {
        log("lang=" + std::to_string(cb.PV_SetGetLangIDCallback()));
    } else if (cmd == "riders" && cb.PV_SetHideAllPositionsCallback) {
        log("riders=" + std::to_string(cb.PV_SetHideAllPositionsCallback()));
    } else if (cmd == "pos" && cb.PV_SetSetPositionCallback) {
        // The script names the rider first, the callback takes it last: "pos 0 8.25 48.25" becomes
        // a call with 8.25, 48.25, 0.
        int rider = 0;
        double lon = 0, lat = 0;
        in >> rider >> lon >> lat;
        cb.PV_SetSetPositionCallback(lon, lat, rider);
    } else if (cmd == "name" && cb.PV_SetSetPositionNameCallback) {
        int rider = 0;
        // Read up to the next blank, so a name in a script is a single word.
        std::string name;
        in >> rider >> name;
        cb.PV_SetSetPositionNameCallback(name.c_str(), rider);
    } else if (cmd == "images" && cb.PV_SetPositionImagesCallback) {
        int rider = 0;
        std::string a, b;
        in >> rider >> a >> b;
        cb.PV_SetPositionImagesCallback(rider, a.c_str(), b.c_str());
    } else if (cmd == "getpath" && cb.PV_SetGetPathCallback) {
        std::string id;
        in >> id;
        // A value the log can show if the callback leaves the product alone.
        int32_t product = -1;
        lastPath = cb.PV_SetGetPathCallback(id.c_str(), &product);
        log(lastPath ? "path=" + std::to_string(lastPath->pointCount) + "," + std::to_string(product)
                     : "path=null");
    } else if (cmd == "course") {
        ownPoints.clear();
        double lon = 0, lat = 0;
        // Reads pairs until one is incomplete: "course 8 48 8.5 48.5 9" gives two points and drops
        // the 9.
        while (in >> lon >> lat) {
            PV_CoursePoint p{};
            p.longitude = lon;
            p.latitude = lat;
            p.linkText = "";
            ownPoints.push_back(p);
        }
        ownCourse = PV_Course{};
        ownCourse.name = "Kurs";
        ownCourse.remark = "";
        ownCourse.text1 = ownCourse.text2 = ownCourse.text3 = ownCourse.text4 = "";
        // Taken after the last push_back, since a growing vector may move its elements.
        ownCourse.points = ownPoints.data();
        ownCourse.pointCount = int32_t(ownPoints.size());
        lastPath = &ownCourse;
    } else if (cmd == "products" && cb.PV_SetGetPossibleProductsCallback) {
        int32_t found[16];
        const int n = cb.PV_SetGetPossibleProductsCallback(lastPath, found, 16);
        std::string s = "products=";
        // Bounded by the array as well as by n, in case the callback reports more than the 16 it
        // was offered.
        for (int i = 0; i < n && i < 16; ++i) s += (i ? "," : "") + std::to_string(found[i]);
        log(s);
    } else if (cmd == "showpath" && cb.PV_SetShowPathCallback) {
        cb.PV_SetShowPathCallback(lastPath);
    } else if (cmd == "showproject" && cb.PV_SetShowPathCallback) {
        long long id = 0;
        in >> id;
        // Only the flag and the id matter here; the course has no points. A lastPath set by
        // "course" points to this same object and changes with it.
        ownCourse = PV_Course{};
        ownCourse.name = ownCourse.remark = "";
        ownCourse.text1 = ownCourse.text2 = ownCourse.text3 = ownCourse.text4 = "";
        ownCourse.isProjectLine = true;
        ownCourse.id = id;
        cb.PV_SetShowPathCallback(&ownCourse);
    } else if (cmd == "shownone" && cb.PV_SetShowPathCallback) {
        cb.PV_SetShowPathCallback(nullptr);
    } else if (cmd == "pois" && cb.PV_SetGetPOIsFromVOCallback) {
        const PV_PointRecord* points = nullptr;
        log("pois=" + std::to_string(cb.PV_SetGetPOIsFromVOCallback(&points)));
    } else if (cmd == "inlaytext" && cb.PV_SetSetInlayPOITextCallback) {
        int id = 0;
        std::string a, b;
        in >> id >> a >> b;
        log("inlaytext=" +
            std::to_string(cb.PV_SetSetInlayPOITextCallback(id, a.c_str(), b.c_str()) ? 1 : 0));
    } else if (cmd == "showinlay" && cb.PV_SetShowInlayPOICallback) {
        int id = 0;
        in >> id;
        cb.PV_SetShowInlayPOICallback(id);
    } else if (cmd == "overlay" && cb.PV_SetSetOverlayImageCallback) {
        PV_OverlayImage image{};
        int id = 0;
        in >> id >> image.mode >> image.width >> image.height >> image.bytesPerPixel;
        image.marginLeft = image.marginTop = image.marginRight = image.marginBottom = -1;
        // A fixed 16384 bytes whatever sizes the script gives, so a script must not describe an
        // image larger than 64 x 64 with 4 bytes per pixel. Being global, the buffer also outlives
        // the callback.
        pixels.assign(64 * 64 * 4, 0x80);
        image.pixels = pixels.data();
        cb.PV_SetSetOverlayImageCallback(id, &image);
    } else if (cmd == "background" && cb.PV_SetShowBottomBackgroundCallback) {
        cb.PV_SetShowBottomBackgroundCallback();
    }
}

}  // namespace

FAKE_EXPORT int32_t PV_GetDLLVersion(void) { return FAKE_PAVORIN_VERSION; }

#ifndef FAKE_PAVORIN_NO_INITIALIZE
// Left out of one build, where the counter and its reader remain and report 0.
FAKE_EXPORT void PV_Initialize(void*, void*, void*, int32_t) { ++initializeCalls; }
#endif

FAKE_EXPORT void PV_InitCoordManager(int32_t, int32_t, PV_BBox2D) {}

FAKE_EXPORT void PV_SetCourseHeaders(const PV_CourseHeader* headers, int32_t count) {
    headersText.clear();
    // A null array gives an empty text. Two headers come out as "Erste:0,Zweite:1", with 1 for a
    // line that was visible before.
    for (int i = 0; headers && i < count; ++i) {
        if (i) headersText += ',';
        headersText += std::string(headers[i].name) + ":" + (headers[i].visibleBefore ? "1" : "0");
    }
}

FAKE_EXPORT bool PV_Execute(void) {
    // The script runs to its end inside this call, so the callbacks reach the bridge while it is
    // still waiting for PV_Execute to return.
    std::istringstream lines(script);
    std::string line;
    while (std::getline(lines, line))
        if (!line.empty()) run(line);
    return true;
}

#define FAKE_SETTER(setter, type) \
    FAKE_EXPORT void setter(type f) { cb.setter = f, ++setterCalls; }
// Defines one exported function per entry, which stores its callback and counts the call, so the
// total shows how many setters were called.
PV_SETTER_LIST(FAKE_SETTER)
#undef FAKE_SETTER

// ---- for the tests
FAKE_EXPORT void FakePavorin_SetScript(const char* text) {
    // Null counts as an empty script. Only the log is reset with it; the counters, the headers and
    // lastPath keep their values.
    script = text ? text : "";
    logText.clear();
}
// Points into logText, so callers copy the text before the next run changes it.
FAKE_EXPORT const char* FakePavorin_Log(void) { return logText.c_str(); }
FAKE_EXPORT const char* FakePavorin_Headers(void) { return headersText.c_str(); }
FAKE_EXPORT int FakePavorin_InitializeCalls(void) { return initializeCalls; }
FAKE_EXPORT int FakePavorin_SetterCalls(void) { return setterCalls; }
