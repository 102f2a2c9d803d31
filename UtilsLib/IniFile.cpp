#include "UtilsLib/IniFile.h"

#include <QSaveFile>
#include <QString>
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "UtilsLib/SharedException.h"
#include "geometry/core/NumberText.h"

namespace {

// atoi, with values outside the int range held at its ends.
int atoiClamped(const std::string& text) {
    long long v = std::strtoll(text.c_str(), nullptr, 10);
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return int(v);
}

}  // namespace

std::string trimBlanks(const std::string& text) {
    const char* ws = " \t\n";
    size_t first = text.find_first_not_of(ws);
    if (first == std::string::npos) return std::string();
    size_t last = text.find_last_not_of(ws);
    return text.substr(first, last - first + 1);
}

std::string padRight(const std::string& text, size_t width) {
    return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

std::string padLeft(const std::string& text, size_t width) {
    return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

char* formatDouble(double value, char* buffer, size_t size) {
    if (size == 0) return buffer;
    const std::string text = kex::num::fixed(value, 6);
    const size_t n = std::min(text.size(), size - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return buffer;
}

IniFile::IniFile(const char* p) : path(p ? p : "") {
    std::ifstream in(path);
    std::string line;
    while (in && std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == ';') continue;
        if (line[0] == '[') {
            // The last character closes the header, whatever it is.
            std::string name = line.size() < 2 ? std::string() : trimBlanks(line.substr(1, line.size() - 2));
            sections[name] = std::make_unique<Section>();
            currentSectionName = name;
            currentSection = sections[name].get();
            continue;
        }
        if (!currentSection) currentSection = &sectionNamed(std::string());
        size_t eq = line.find('=');
        std::string key = trimBlanks(line.substr(0, eq));
        std::string value = eq == std::string::npos ? std::string() : trimBlanks(line.substr(eq + 1));
        (*currentSection)[key] = value;
    }
    if (sections.empty()) sectionNamed(std::string());
    currentSectionName = sections.begin()->first;
    currentSection = sections.begin()->second.get();
}

IniFile::~IniFile() {
    // A destructor must not throw: the exception has already put its text on
    // the error stream and set the last error code.
    try {
        save();
    } catch (...) {
    }
}

IniFile::Section& IniFile::sectionNamed(const std::string& name) {
    auto& slot = sections[name];
    if (!slot) slot = std::make_unique<Section>();
    return *slot;
}

void IniFile::save() {
    if (!changed) return;
    // Keys are padded to the widest key of the file so that the equals signs
    // line up, but only keys up to maxPaddedKey characters take part: a longer
    // key is written unpadded and widens no other line.
    constexpr size_t maxPaddedKey = 32;
    size_t width = 0;
    for (const auto& [name, section] : sections)
        for (const auto& [key, value] : *section)
            if (key.size() <= maxPaddedKey) width = std::max(width, key.size());
    std::string text;
    bool first = true;
    for (const auto& [name, section] : sections) {
        if (!name.empty()) {
            if (!first) text += '\n';
            text += "[" + name + "]\n";
        }
        first = false;
        for (const auto& [key, value] : *section) text += padRight(key, width) + " = " + value + "\n";
    }
    // Written beside the file and renamed over it, so a failed write leaves
    // the old file whole.
    QSaveFile file(QString::fromLocal8Bit(path.c_str()));
    if (!file.open(QIODevice::WriteOnly)) throw SharedException("Error opening " + path, -1);
    if (file.write(text.data(), qint64(text.size())) != qint64(text.size()) || !file.commit())
        throw SharedException("Error writing " + path, -1);
    changed = false;
}

void IniFile::setSection(const std::string& name) {
    currentSection = &sectionNamed(name);
    currentSectionName = name;
}

std::vector<std::string> IniFile::getSectionNames() const {
    std::vector<std::string> names;
    for (const auto& entry : sections) names.push_back(entry.first);
    return names;
}

std::string IniFile::getString(const std::string& key, const std::string& def) {
    const std::string& v = (*currentSection)[key];
    return v.empty() ? def : v;
}

int IniFile::getInt(const std::string& key, int def) {
    const std::string& v = (*currentSection)[key];
    return v.empty() ? def : atoiClamped(v);
}

double IniFile::getDouble(const std::string& key, double def) {
    const std::string& v = (*currentSection)[key];
    return v.empty() ? def : kex::num::atofC(v.c_str());  // atof, in the C locale
}

bool IniFile::getBool(const std::string& key, bool def) {
    const std::string& v = (*currentSection)[key];
    return v.empty() ? def : v != "0";
}

void IniFile::setString(const std::string& key, const std::string& value) {
    (*currentSection)[key] = value;
    changed = true;
}

void IniFile::setInt(const std::string& key, int value) { setString(key, std::to_string(value)); }

void IniFile::setDouble(const std::string& key, double value) {
    char buffer[400];
    setString(key, formatDouble(value, buffer, sizeof(buffer)));
}

void IniFile::setBool(const std::string& key, bool value) { setString(key, std::string(1, boolChar(value))); }
