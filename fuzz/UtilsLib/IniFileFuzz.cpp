// The INI file: read on construction, every key read through every typed
// getter, then changed and saved again (as the program's settings are).
#include "fuzz/support/Fuzz.h"

#include "UtilsLib/IniFile.h"
#include "UtilsLib/SharedException.h"

#include <cstdio>
#include <string>
#include <vector>

GLIDORA_FUZZ_SEEDS(seeds) {
    const std::string path = seeds.scratch("settings.ini");
    std::remove(path.c_str());
    {
        IniFile ini(path.c_str());
        ini.setString("Version", "1.9");
        ini.setSection("Karte");
        ini.setString("Pfad", "C:\\Karten\\Übersicht 1.tif");
        ini.setInt("Zoom", -3);
        ini.setDouble("Maßstab", 25000.5);
        ini.setBool("Gitter", true);
        ini.setSection("Fenster 2");
        ini.setInt("Breite", 1280);
        ini.setString("Titel", "a = b ; c");
        ini.save();
    }
    seeds.addFile("settings.ini", path);
}

GLIDORA_FUZZ_TARGET(data, size) {
    const std::string path = fuzz::writeInput("input.ini", data, size);
    try {
        IniFile ini(path.c_str());
        for (const std::string& section : ini.getSectionNames()) {
            ini.setSection(section);
            std::vector<std::string> keys;
            for (const auto& entry : ini.getSection()) keys.push_back(entry.first);
            for (const std::string& key : keys) {
                ini.getString(key, "");
                ini.getInt(key, 0);
                ini.getDouble(key, 0.0);
                ini.getBool(key, false);
            }
        }
        ini.setSection("Fuzz");
        ini.setInt("Gelesen", 1);
        ini.save();
        // Saving lays the file out again; it may pad, but not blow it up.
        const size_t saved = fuzz::readFile(path).size();
        if (saved > 64 * size + 4096) {
            std::fprintf(stderr, "%zu bytes read were saved as %zu bytes\n", size, saved);
            __builtin_trap();
        }
    } catch (const SharedException&) {
        // A file that cannot be written is reported to the caller this way.
    }
}
