#pragma once
// Opens a file or a web address with the desktop's default program, the way
// help pages, links of the update list and dropped files are shown.
//
// No shell and no command line is involved: a text with a scheme is opened
// only when the scheme is http or https (or file, taken as a local file);
// anything else is taken as a local path and opened through
// QUrl::fromLocalFile, so a text can never become a command.
//
//   shellOpen(QStringLiteral("https://example.org/help.html"));
//   shellOpen(installDir + "/Hilfe/index.html");

#include <QString>

// 1 when the desktop took the file or address, 0 otherwise (an empty text,
// another scheme, a local file that does not exist). `showCommand` is kept
// for the callers' sake; the desktop decides how the program shows itself.
int shellOpen(const QString& target, int showCommand = 1);

class QWidget;

// Whether a local file may be handed to the desktop as a document: it exists,
// is a regular file, carries no execute permission and is neither a desktop
// entry nor a script or program (by its name or a "#!" first line).
bool isSafeLocalDocument(const QString& path);

// Opens a link of the user's data (the link or picture of a geo object) with
// the desktop's default program. Only http, https and mailto addresses and
// safe local documents (file: URLs or plain paths) are opened, through
// QDesktopServices::openUrl; everything else is refused. fromFile: the link
// was read from a file, so the user is asked first (Prompt::question) and a
// "No" opens nothing. A relative path is taken relative to `baseFolder` (the
// project's folder) when one is given, else to the working folder; absolute
// paths stay as they are. 1 when the desktop took the link, 0 otherwise.
int openLinkSafely(const QString& link, bool fromFile, QWidget* parent = nullptr,
                   const QString& baseFolder = QString());
