#pragma once
// Finds TrueType font files through fontconfig.

#include <string>

// The TrueType file of a family through fontconfig ("Arial" resolves to
// Liberation Sans); empty when none is found. A setting may name another
// file: callers pass it first.
std::string locateFontFile(const std::string& family = "Liberation Sans");
