#pragma once
// A classic INI file held in memory: named sections of text keys and values,
// read completely on construction and written back, sorted, on destruction
// when something was set. Keys before the first header belong to the unnamed
// section (empty name), which sorts first and is written without a header.
//
// Every getter adds a missing key with an empty value to the current section
// (without counting as a change), so it appears in the file written after a
// later change.

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

class IniFile {
public:
    using Section = std::map<std::string, std::string>;

    explicit IniFile(const char* path);
    ~IniFile();
    IniFile(const IniFile&) = delete;
    IniFile& operator=(const IniFile&) = delete;

    // Writes the file when something was set since the last write. Throws
    // SharedException when the file cannot be written.
    void save();

    void setSection(const std::string& name);
    std::string getSectionName() const { return currentSectionName; }
    std::vector<std::string> getSectionNames() const;
    const Section& getSection() const { return *currentSection; }

    std::string getString(const std::string& key, const std::string& def);
    int getInt(const std::string& key, int def);
    double getDouble(const std::string& key, double def);
    bool getBool(const std::string& key, bool def);

    void setString(const std::string& key, const std::string& value);
    void setInt(const std::string& key, int value);
    void setDouble(const std::string& key, double value);
    void setBool(const std::string& key, bool value);

private:
    Section& sectionNamed(const std::string& name);

    std::string path;
    std::string currentSectionName;
    Section* currentSection = nullptr;
    std::map<std::string, std::unique_ptr<Section>> sections;
    bool changed = false;
};

// Text helpers of the INI format.
std::string trimBlanks(const std::string& text);  // blanks, tabs and line feeds at both ends
std::string padRight(const std::string& text, size_t width);
std::string padLeft(const std::string& text, size_t width);
// printf "%f" (six decimals, a point as decimal mark whatever the locale) into
// the caller's buffer of `size` bytes, cut to fit; answers the buffer.
char* formatDouble(double value, char* buffer, size_t size);
inline char boolChar(bool value) { return value ? '1' : '0'; }
