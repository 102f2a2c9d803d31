#pragma once
// Program updates: the records and files of the update dialog (WinUpdater)
// and the support-and-update tool of the installation.
//
// The tool is an outside program with an updater plug-in beside it. Their
// folder is named only by a system configuration file that root owns and no
// one else may write (by default /etc/glidora/support-tool.conf, one line
// "INSTDIR=<absolute folder>"); the folder itself must be root-owned and not
// writable by group or others. Anything else counts as "no tool installed".
//
//   if (ConfigManager::instance()->getCheckUpdates() &&
//       isUpdateAvailable(Product::current()->getRegistryKeyPath()))
//       ... ask, then startSystemInfoTool();

#include <QList>
#include <QString>

#include <sys/types.h>

// One update the list offers.
struct UpdateInfo {
    QString Name;
    QString Description;
    long Version = 0;
    QString File;
    QString Size;
    QString Link;
    QString Sha256;  // hex digest of the file; an update without one is never kept
};

// One update the installed-updates document lists.
struct InstalledUpdate {
    QString Name;
    long Version = 0;
};

// Leading digits as the C function atol reads them (white space and a sign
// before them allowed); 0 when there are none.
long parseUpdateVersion(const QString& text);
// major.minor.patch of a version: 8070 -> "8.0.70", 905 -> "0.9.5".
QString formatUpdateVersion(long version);

// The updates the list offers for `product`: in each "Product" element, the
// "Update" children after the "Name" child whose text is `product`. False
// (and nothing) when the text is not well-formed XML, nests deeper than 32
// elements or is larger than kMaxUpdateListBytes.
constexpr qint64 kMaxUpdateListBytes = 1 << 20;
bool parseUpdateList(const QByteArray& xml, const QString& product, QList<UpdateInfo>& out);
// The "Update" children of the document's root; a missing or unreadable
// file gives an empty list.
QList<InstalledUpdate> readInstalledUpdates(const QString& path);
// Whether the list shows `offered`: not when an installed update of the same
// name has the same or a higher version.
bool isUpdateNew(const UpdateInfo& offered, const QList<InstalledUpdate>& installed);
// The file name of an update's "File" path (the part after the last "/"),
// or empty when that is no plain file name.
QString updateFileName(const QString& filePath);

// --- The support-and-update tool -------------------------------------------

// The folder of the tool; empty when the configuration file is missing, not
// trusted, names no INSTDIR, or the folder is not trusted.
QString getSupportToolDir();
// Asks the updater plug-in (libLCUpdater.so in the tool folder, exporting
// `int lcUpdateAvailable(const char* registryKeyPath)`) about the product;
// true exactly when it answers 1.
bool isUpdateAvailable(const QString& registryKeyPath);
// Starts the tool program ("LumicartaSystemInfo" in the tool folder) on its
// own; nothing without a tool folder.
void startSystemInfoTool();

// For tests: another configuration file, and the owner that counts as
// trusted (root by default). An empty path restores the default.
void setSupportToolConfigFile(const QString& path);
void setTrustedOwner(uid_t owner);
