#pragma once
// Building a product so that a build cut short leaves nothing behind: the
// files are written into a fresh folder beside their place and moved there
// only when the build is whole; the folder goes when the build fails, is
// refused or is stopped by a signal. An existing product stays as it was
// until the new one takes its place.

#include <QString>
#include <QStringList>

#include <csignal>
#include <functional>

namespace featuredb {

// A fresh folder "." + stem + ".tmp-<process id>-XXXXXX" in parent (made
// when missing); removed with what is left in it when the object goes.
class StagingFolder {
public:
    StagingFolder(const QString& parent, const QString& stem);
    ~StagingFolder();
    StagingFolder(const StagingFolder&) = delete;
    StagingFolder& operator=(const StagingFolder&) = delete;

    // False with a message (German, naming the folder) when it could not
    // be made.
    bool isValid(QString* error) const;
    const QString& path() const { return path_; }

private:
    QString parent_, path_;
    int reason_ = 0;  // why it could not be made
};

// The part of a staging folder's name that tells the process which made it.
QString stagingMark(long long processId);

// Moves every file below `from` to the same place below `to`, making folders
// as needed and replacing files there; `last` (a path relative to `from`)
// goes last, so that a reader which starts from it finds all the others
// new. False with a message when a file cannot be moved.
bool moveFilesInto(const QString& from, const QString& to, const QString& last, QString* error);

// Puts what the folder `from` holds in the folder `to`: a new or empty `to`
// becomes `from` in one step; otherwise every file moves to its place as in
// moveFilesInto (`last` last) and the files of `to` that the build did not
// make (a program copied there, say) stay. Both lie in one folder.
bool installFolder(const QString& from, const QString& to, const QString& last, QString* error);

// Removes a folder with everything below it; false when some of it stays.
bool removeTree(const QString& path);

// Holds back SIGTERM, SIGINT and SIGHUP while it lives (the steps that move
// a whole build into place): a signal that comes meanwhile is raised again
// when it goes, once the product is whole.
class SignalsHeldBack {
public:
    SignalsHeldBack();
    ~SignalsHeldBack();
    SignalsHeldBack(const SignalsHeldBack&) = delete;
    SignalsHeldBack& operator=(const SignalsHeldBack&) = delete;
    // Whether a signal came since this object was made.
    bool signalled() const;

private:
    struct sigaction before_[3];
};

// Runs work in a child process and answers its exit code. SIGTERM, SIGINT
// and SIGHUP to this process are passed to the child; when the child ends by
// a signal (also one it got elsewhere), every staging folder it made in one
// of the folders `staging` is removed, the message "<program>: ..." names
// the signal on standard error and the answer is 128 + the signal's number.
// Nothing of Qt may have been started in this process before.
int runInterruptible(const char* program, const QStringList& staging, const std::function<int()>& work);

}  // namespace featuredb
