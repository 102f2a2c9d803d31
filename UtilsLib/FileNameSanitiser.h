#pragma once
// File names made from outside texts (object names, names read from files).
//
// sanitiseFileName keeps the characters allowed in default export names
// (ASCII letters and digits, "-.#~'$!_", the blank, the German umlauts and
// "ß", the brackets "()[]{}" and "@"), replaces every other character by "_"
// and simplifies white space. The result is never empty, "." or "..", and
// never holds a path separator.
//
// joinInside puts a bare file name into a folder and refuses anything that
// would leave it (separators, "..", a symbolic link pointing out).

#include <QString>

QString sanitiseFileName(const QString& text);

// True when the text is a usable bare file name: not empty, not "." or "..",
// no "/" or "\\", no control character.
bool isBareFileName(const QString& name);

// folder + "/" + name when name is a bare file name whose path (after
// resolving links, when it exists) stays inside the folder; empty otherwise.
QString joinInside(const QString& folder, const QString& name);

// A name in the folder that no file takes yet: the name itself, else
// "<base>_1.<suffix>", "<base>_2.<suffix>", ... ("a.png" -> "a_1.png").
// Returns the bare name (not the path); empty when the name is not bare.
QString freeFileName(const QString& folder, const QString& name);
