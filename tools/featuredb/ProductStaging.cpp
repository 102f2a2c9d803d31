/*
 * Makes uniquely named hidden folders for a build, moves their contents into place by renaming,
 * and keeps signals from leaving half a result. The process id in a folder's name links the parts:
 * a child started by runInterruptible names its folders after itself, and the parent finds them by
 * that id if a signal kills the child before its destructors run. Signal handlers only set flags
 * or pass the signal on; ordinary code acts on the flags later. Those flags are shared by the
 * whole process.
 */
#include "tools/featuredb/ProductStaging.h"
#include "tools/featuredb/BuildMessages.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <stdio.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace featuredb {
namespace fs = std::filesystem;

namespace {

fs::path pathOf(const QString& path) { return fs::path(QFile::encodeName(path).toStdString()); }
QString textOf(const fs::path& path) { return QFile::decodeName(QByteArray::fromStdString(path.string())); }

const int kHeldSignals[3] = {SIGTERM, SIGINT, SIGHUP};

// Keeps the last signal only: SIGINT followed by SIGTERM is raised later as SIGTERM alone.
volatile std::sig_atomic_t gHeldSignal = 0;
void holdSignal(int sig) { gHeldSignal = sig; }

volatile std::sig_atomic_t gChild = 0;
volatile std::sig_atomic_t gReceived = 0;
void forwardSignal(int sig) {
    gReceived = sig;
    // The test matters because kill with pid 0 would signal the whole process group; until the
    // child's id is stored, gReceived alone keeps the signal.
    if (gChild > 0) kill(pid_t(gChild), sig);
}

}  // namespace

// The closing dash ends the number: ".tmp-12-" does not match a folder of process 123.
QString stagingMark(long long processId) { return QStringLiteral(".tmp-%1-").arg(processId); }

StagingFolder::StagingFolder(const QString& parent, const QString& stem) : parent_(parent) {
    if (!QDir().mkpath(parent)) {
        reason_ = errno;
        return;
    }
    QByteArray pattern = QFile::encodeName(
        QDir(parent).filePath(QLatin1Char('.') + stem + stagingMark(getpid()) + QStringLiteral("XXXXXX")));
    // mkdtemp replaces the X's in the pattern's own buffer, so the pattern holds the real name
    // afterwards.
    if (mkdtemp(pattern.data()))
        path_ = QFile::decodeName(pattern);
    else
        reason_ = errno;
}

StagingFolder::~StagingFolder() {
    // After installFolder has renamed the folder away, nothing is left at this path and remove_all
    // takes that as success.
    if (!path_.isEmpty()) removeTree(path_);
}

bool StagingFolder::isValid(QString* error) const {
    if (!path_.isEmpty()) return true;
    if (error) *error = messages::cannotCreateFolder(parent_, reason_);
    return false;
}

bool removeTree(const QString& path) {
    std::error_code ec;
    fs::remove_all(pathOf(path), ec);
    return !ec;
}

bool moveFilesInto(const QString& from, const QString& to, const QString& last, QString* error) {
    const fs::path source = pathOf(from), target = pathOf(to);
    std::vector<fs::path> files;
    std::error_code ec;
    // The list is complete before the first move, so the renames cannot disturb the iteration.
    for (fs::recursive_directory_iterator it(source, ec), end; !ec && it != end; it.increment(ec))
        if (!it->is_directory(ec)) files.push_back(it->path().lexically_relative(source));
    if (ec) {
        if (error) *error = messages::cannotRead(from, ec.value());
        return false;
    }
    std::sort(files.begin(), files.end());
    const auto lastOne = std::find(files.begin(), files.end(), pathOf(last));
    // With a, b, c and b as the last one, the order becomes a, c, b; the comparison is by path
    // text, so "./b" would not match.
    if (lastOne != files.end()) std::rotate(lastOne, lastOne + 1, files.end());
    for (const fs::path& file : files) {
        const fs::path place = target / file;
        fs::create_directories(place.parent_path(), ec);
        // Works only within one file system. A failure stops the loop, and files moved before it
        // stay at their new place.
        if (!ec) fs::rename(source / file, place, ec);
        if (ec) {
            if (error) *error = messages::cannotWrite(textOf(place), ec.value());
            return false;
        }
    }
    return true;
}

bool installFolder(const QString& from, const QString& to, const QString& last, QString* error) {
    const QByteArray source = QFile::encodeName(from), target = QFile::encodeName(to);
    // A new or empty place takes the whole folder in one step.
    if (::rename(source.constData(), target.constData()) == 0) return true;
    if (errno == ENOTEMPTY || errno == EEXIST) return moveFilesInto(from, to, last, error);
    if (error) *error = messages::cannotReplaceFolder(to, errno);
    return false;
}

SignalsHeldBack::SignalsHeldBack() {
    gHeldSignal = 0;
    struct sigaction hold {};
    hold.sa_handler = holdSignal;
    sigemptyset(&hold.sa_mask);
    for (int i = 0; i < 3; ++i) sigaction(kHeldSignals[i], &hold, &before_[i]);
}

SignalsHeldBack::~SignalsHeldBack() {
    for (int i = 0; i < 3; ++i) sigaction(kHeldSignals[i], &before_[i], nullptr);
    // The earlier handlers must be back by now, or raise would merely set the flag again.
    if (const int sig = gHeldSignal) {
        gHeldSignal = 0;
        raise(sig);
    }
}

bool SignalsHeldBack::signalled() const { return gHeldSignal != 0; }

int runInterruptible(const char* program, const QStringList& staging, const std::function<int()>& work) {
    struct sigaction forward {
    }, before[3];
    forward.sa_handler = forwardSignal;
    sigemptyset(&forward.sa_mask);
    gReceived = 0;
    gChild = 0;
    for (int i = 0; i < 3; ++i) sigaction(kHeldSignals[i], &forward, &before[i]);
    auto restore = [&] {
        for (int i = 0; i < 3; ++i) sigaction(kHeldSignals[i], &before[i], nullptr);
    };
    // Output still buffered at the fork would otherwise be written by both processes.
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) {
        // No child to watch: the work runs here.
        restore();
        return work();
    }
    if (child == 0) {
        restore();
        // A signal that reached the forwarding handler before restore() was only recorded, so it
        // is raised again under the caller's handlers.
        if (const int sig = gReceived) raise(sig);
        // The child returns to the caller as well, so the code after this call runs in both
        // processes.
        return work();
    }
    gChild = child;
    // Catches up on a signal that came before gChild was set and so was not forwarded.
    if (const int sig = gReceived) kill(child, sig);
    int status = 0;
    // The handlers are set without SA_RESTART, so a forwarded signal interrupts the wait, which
    // then starts again.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // Once reaped, the id may go to another process, which a late signal must not hit.
    gChild = 0;
    restore();
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    const int sig = WIFSIGNALED(status) ? WTERMSIG(status) : SIGKILL;
    // What the child had begun goes: its staging folders (those inside
    // them with them).
    const QString mark = stagingMark(child);
    for (const QString& folder : staging) {
        const QDir dir(folder);
        for (const QString& name : dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
            if (name.startsWith(QLatin1Char('.')) && name.contains(mark)) removeTree(dir.filePath(name));
    }
    std::fprintf(stderr, "%s: %s\n", program, messages::stoppedBySignal(sig).toLocal8Bit().constData());
    // SIGTERM, number 15, gives 143.
    return 128 + sig;
}

}  // namespace featuredb
