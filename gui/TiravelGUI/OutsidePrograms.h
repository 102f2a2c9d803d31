#pragma once
// The one way the main window hands work to programs outside Glidora: web
// pages and documents go to the desktop (QDesktopServices::openUrl through
// shellOpen), programs are started with QProcess::startDetached and a list
// of arguments. No text is ever run through a shell.
//
//   openWebPage(makerSite() + "/service/faq.html");     // http and https only
//   openDocument(installDir + "/Hilfe/hilfe_de.chm");    // an existing file
//   startProgram(installDir + "/Update.exe", {});        // an absolute path
//
// The web hosts and the folder of the common programs are settings
// (LocalSettings "Web/MakerServer", "Web/DistributorServer",
// "Folders/CommonProgramFiles").

#include <QString>
#include <QStringList>

#include <functional>

// Whether a text is an http or https address with a host.
bool isWebAddress(const QString& text);
// Opens an http or https address; false for any other text.
bool openWebPage(const QString& address);
// Opens an existing local file with the desktop's program for its type.
bool openDocument(const QString& path);
// Starts an executable file given by its absolute path, detached, in its own
// folder; false (nothing started) for a relative path or a missing program.
bool startProgram(const QString& program, const QStringList& arguments);

// Tests record the programs instead of starting them; an empty function
// restores QProcess::startDetached.
using ProgramStarter = std::function<bool(const QString& program, const QStringList& arguments)>;
void setProgramStarter(ProgramStarter starter);

// The maker's and the distributor's web sites, without a final "/"; empty
// when the setting is no http or https address.
QString makerSite();
QString distributorSite();
// The common program files folder (by default /opt).
QString commonProgramFilesFolder();
