#pragma once
// File names read from data files: backslashes become slashes, and a name
// relative to the data file is looked up in the data file's folder, each
// component matched without regard to case when the exact spelling is missing.
// The std::string forms of the program's path resolver (app/Paths.h) for the
// terrain's readers; the results are cleaned and absolute.

#include <string>

// "a\\b/c" -> "a/b/c".
std::string normalizeSeparators(std::string name);
// The folder of a path up to and including its last '/' or '\\' ("" when none).
std::string folderOf(const std::string& path);
// The existing file or folder that `name` means inside `folder` (or `name`
// itself when it is absolute); components that do not exist in that spelling
// are matched case-insensitively. When nothing matches, the plain join with
// normalised separators.
std::string resolveDataPath(const std::string& folder, const std::string& name);
// Case-insensitive resolution of a whole path (absolute or relative to the
// working folder).
std::string resolveExistingPath(const std::string& path);
bool fileIsReadable(const std::string& path);
