#pragma once
// Qt's own texts (the standard buttons of message boxes and button boxes,
// the file and colour choosers) in the program's language. The program
// installs them as the very first thing it does, before any box can be
// shown, and again with the product's language once that is known.
//
//   installQtTexts(QStringLiteral("de"));
//
// GUI thread only; the application object must exist.

#include <QString>

// Replaces the Qt texts installed before by those of the language (a short
// name such as "de"; empty: German). False when Qt's translations for it are
// not installed; Qt's English texts stay then.
bool installQtTexts(const QString& language = QString());
