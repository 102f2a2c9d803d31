#pragma once
// Paths from product files, registry values and disc descriptors.
//
// Those texts join folders with "\" and were written for a file system that
// ignores letter case. QDir::fromNativeSeparators keeps backslashes on Linux,
// so every such path goes through resolvePath before it reaches the file
// system:
//
//   resolvePath("Features\\features.cfg", installDir)  -> installDir + "/features/features.cfg"
//                                                         when the folder on disk is "features"

#include <QString>

// Every "\" becomes "/"; nothing else changes.
QString toSlashes(const QString& path);

// The path with "\" turned into "/", cleaned (QDir::cleanPath: no "." and
// ".." steps, no doubled or trailing "/"), and made absolute: a relative path
// is taken below `base` (an empty base means the current working folder).
//
// Each step of the result that does not exist with its exact spelling is
// looked up among the entries of its folder without regard to letter case;
// the exact spelling wins when both exist, otherwise the first match in
// code-point order of the names. From the first step that has no match at all the rest is kept as
// given, so the result also names files and folders that are still to be
// created.
QString resolvePath(const QString& path, const QString& base = QString());

// Whether `path` is `root` itself or lies below it (both cleaned, compared
// exactly).
bool isPathBelow(const QString& path, const QString& root);

// A name that stays inside the folder it is joined to: not empty, not "." or
// "..", without "/", "\" and NUL.
bool isPlainFileName(const QString& name);
