/*
 * Gives the fuzz targets their working folder, their input files and their seeds. scratchDir()
 * creates one temporary folder per process on first use, and the input files and seed scratch
 * paths are built from it; an exit handler removes it. joinTwo() packs two byte strings into one
 * input and splitTwo() takes them apart again, accepting any bytes. Seed functions enter
 * themselves in a registry through static objects. setUpProcess() quiets the error reports and
 * creates the Qt application and the folder.
 */
#include "fuzz/support/FuzzSupport.h"

#include "fuzz/support/SeedRegistry.h"
#include "geometry/core/KexError.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <fcntl.h>
#include <unistd.h>

namespace fuzz {

namespace {

std::string makeScratchDir() {
    // mkdtemp replaces the six X in place, so it needs a writable string, and the unique name
    // keeps parallel processes apart.
    std::string pattern = (std::filesystem::temp_directory_path() / "glidora-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::perror("glidora fuzz: mkdtemp");
        std::abort();
    }
    return pattern;
}

void removeScratchDir() {
    // The error_code form does not throw on file errors; an exception leaving an exit handler
    // would end the process.
    std::error_code ec;
    std::filesystem::remove_all(scratchDir(), ec);
}

bool writeAll(int fd, const char* p, size_t n) {
    while (n > 0) {
        // write may take fewer bytes than asked: if 10 of 30 are taken, the next round starts at
        // byte 10 with 20 left.
        const ssize_t w = ::write(fd, p, n);
        if (w < 0) return false;
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

}  // namespace

const std::string& scratchDir() {
    // Never destroyed: the exit handler that removes the folder still needs it.
    static const std::string* dir = [] {
        auto* d = new std::string(makeScratchDir());
        std::atexit(removeScratchDir);
        return d;
    }();
    return *dir;
}

std::string writeInput(const std::string& name, const uint8_t* data, size_t size) {
    return writeInput(name, std::string_view(reinterpret_cast<const char*>(data), size));
}

std::string writeInput(const std::string& name, std::string_view bytes) {
    const std::string path = scratchDir() + "/" + name;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    // close is checked too, as a write error may be reported only there.
    if (fd < 0 || !writeAll(fd, bytes.data(), bytes.size()) || ::close(fd) != 0) {
        std::perror("glidora fuzz: writing the input file");
        std::abort();
    }
    return path;
}

void removeInput(const std::string& name) { ::unlink((scratchDir() + "/" + name).c_str()); }

TwoParts splitTwo(const uint8_t* data, size_t size) {
    const char* p = reinterpret_cast<const char*>(data);
    if (size < 4) return {std::string_view(), std::string_view(p, size)};
    size_t n = size_t(data[0]) | size_t(data[1]) << 8 | size_t(data[2]) << 16 | size_t(data[3]) << 24;
    // A length larger than the rest is cut, not refused: with size 10 and a stated length of 100,
    // the first part gets 6 bytes and the second none.
    if (n > size - 4) n = size - 4;
    return {std::string_view(p + 4, n), std::string_view(p + 4 + n, size - 4 - n)};
}

std::string joinTwo(std::string_view first, std::string_view second) {
    // The length is stored lowest byte first, as splitTwo() reads it: 300 becomes 2C 01 00 00.
    const auto n = static_cast<uint32_t>(first.size());
    std::string out;
    out.push_back(char(n & 0xff));
    out.push_back(char(n >> 8 & 0xff));
    out.push_back(char(n >> 16 & 0xff));
    out.push_back(char(n >> 24 & 0xff));
    out.append(first);
    out.append(second);
    return out;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string SeedSet::scratch(const std::string& name) const { return scratchDir() + "/seed-" + name; }

void SeedSet::add(const std::string& name, std::string_view bytes) {
    std::ofstream out(path(name), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // The flush brings a write error to light before the seed is counted.
    if (!out.flush()) throw std::runtime_error("cannot write seed " + path(name));
    ++count_;
}

void SeedSet::addFile(const std::string& name, const std::string& sourcePath) {
    std::error_code ec;
    // readFile() gives an empty string for a missing file, so without this test an empty seed
    // would be added unnoticed.
    if (!std::filesystem::is_regular_file(sourcePath, ec))
        throw std::runtime_error("seed writer left no file " + sourcePath);
    add(name, readFile(sourcePath));
}

SeedRegistration::SeedRegistration(const char* target, SeedFunction function) {
    seedRegistry().push_back({target, function});
}

std::vector<SeedEntry>& seedRegistry() {
    // Being local, the list is built on first use, so registrations from static objects work in
    // any order of initialization.
    static std::vector<SeedEntry> entries;
    return entries;
}

void setUpProcess(int* argc, char*** argv) {
    // Printing every report of a hostile file would dominate the run; a
    // report never waits for input nor ends the process here.
    KexError_setErrorLevelPrint(9);
    KexError_setErrorLevelWait(9);
    KexError_setErrorLevelBreak(9);
    if (!QCoreApplication::instance()) {
        // Qt keeps references to both; they live as long as the process.
        static int keptArgc = *argc;
        static char** keptArgv = *argv;
        new QCoreApplication(keptArgc, keptArgv);
    }
    // Creating the folder now makes a failure show at the start and not at the first input.
    scratchDir();
}

}  // namespace fuzz
