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
// The steps are matched to the entries of their folders without regard to
// letter case. An existing file or folder is found through any spelling of
// the folders on its way: the exactly spelled entry is tried first, then the
// others in code-point order of their names, so a file in "Icons" is found
// as "icons/x.png" also where a folder "icons" exists beside it. A path that
// names nothing yet keeps the exact spelling of each step that exists, else
// the first match in code-point order; from the first step that has no match
// at all the rest is kept as given, so the result also names files and
// folders that are still to be created.
QString resolvePath(const QString& path, const QString& base = QString());

// Whether `path` is `root` itself or lies below it (both cleaned, compared
// exactly).
bool isPathBelow(const QString& path, const QString& root);

// A name that stays inside the folder it is joined to: not empty, not "." or
// "..", without "/", "\" and NUL.
bool isPlainFileName(const QString& name);
