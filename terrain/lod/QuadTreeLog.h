#pragma once
// The optional XML log of a terrain drawable's texture requests
// ("Quadtree-Logfile"). Nothing in the program opens one; it serves
// diagnosis of what a flight over the terrain asked for.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "terrain/texture/TextureDesc.h"

class XML_File;

class QuadTreeLog {
public:
    QuadTreeLog();
    ~QuadTreeLog();
    // A previous log is closed first.
    bool open(const std::string& fileName);
    void start();
    void stop();
    // Writes the stop time when still running and the request count.
    void close();
    bool isOpen() const { return xml_ != nullptr; }
    bool running() const { return running_; }
    int textureCount() const { return count_; }
    void writeRequest(uint64_t key, const std::string& tileName, const terrain::TextureDesc& request);

    // Reads a log: the rows by node key ("ID") and the request count; -1
    // when the file is no log.
    struct Row {
        std::string tileName;
        int values[11] = {};  // source rect, size, target rect, type
    };
    static int read(const std::string& fileName, std::map<uint64_t, Row>& rows);

private:
    std::unique_ptr<XML_File> xml_;
    bool running_ = false;
    int count_ = 0;
};
