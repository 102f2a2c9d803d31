#pragma once
// The messages of the product builder and the demo generator, in German:
// each names the file or folder and what is wrong with it.

#include <QString>

#include <exception>

namespace featuredb::messages {

// What an error number of the system means, in a few words ("der
// Datenträger ist voll"); empty for 0.
QString systemReason(int errnum);

// "Die Datei „path“ kann nicht geschrieben werden" and the reason (an error
// number; 0 when none is known).
QString cannotWrite(const QString& path, int errnum = 0);
QString cannotRead(const QString& path, int errnum = 0);
QString cannotCreateFolder(const QString& path, int errnum = 0);
QString cannotReplaceFolder(const QString& path, int errnum = 0);
// A database file that cannot be made.
QString cannotCreateDatabase(const QString& path);
// A database file that cannot be written, with SQLite's result code (the
// extended or the primary one) as its reason.
QString cannotWriteDatabase(const QString& path, int sqliteResult);

// The exception that reading an OpenStreetMap file ended with, as a message
// naming the file.
QString cannotReadOsm(const QString& path, std::exception_ptr error);

// A build ended by a signal (its number).
QString stoppedBySignal(int sig);

}  // namespace featuredb::messages
