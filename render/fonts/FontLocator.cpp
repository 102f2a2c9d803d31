/*
 * Asks fontconfig for the closest upright, regular-weight, scalable font to a family name and
 * returns its file only if it is TrueType. Other results, and failures on the way, give an empty
 * string.
 */
#include "render/fonts/FontLocator.h"

#include <fontconfig/fontconfig.h>

#include <cstring>
#include <filesystem>

std::string locateFontFile(const std::string& family) {
    if (!FcInit()) return {};
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return {};
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
    FcPatternAddInteger(pattern, FC_WEIGHT, FC_WEIGHT_REGULAR);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // Matching needs both substitutions first: the configured rules such as aliases, then defaults
    // for properties left open.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);

    std::string file;
    FcResult result = FcResultNoMatch;
    if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
        FcChar8* path = nullptr;
        FcChar8* format = nullptr;
        FcBool scalable = FcFalse;
        // Only outline fonts in TrueType form serve the GL font kit.
        if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch &&
            FcPatternGetBool(match, FC_SCALABLE, 0, &scalable) == FcResultMatch && scalable &&
            FcPatternGetString(match, FC_FONTFORMAT, 0, &format) == FcResultMatch &&
            std::strcmp(reinterpret_cast<const char*>(format), "TrueType") == 0) {
            std::error_code error;
            // path points into match, so it is copied before that pattern is destroyed; the error
            // code keeps the file check from throwing.
            const std::string candidate(reinterpret_cast<const char*>(path));
            if (std::filesystem::is_regular_file(candidate, error)) file = candidate;
        }
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return file;
}
