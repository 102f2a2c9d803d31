#pragma once
// The description of one map source of the map-tile services: its key and
// titles, coordinate system and extent, pyramid geometry (resolution of the
// finest level, levels, tile and raster sizes), background colour, where its
// tiles come from (a tile server and path, or a local raster file), three
// options and its border polygon. A Map is a map type held by a service.
//
//   Maptype t;
//   t.setKey("tk50");
//   t.setCoordSystem(csMERCATOR);
//   t.setBounds(BBox2D(P2D(-180, -180), P2D(180, 180)));
//   t.setServer("https://tiles.example.org");   // marks it remote
//   t.setServerPath("/tk50/");
//   t.loadBorder(borderFolder + "/border_tk50.dat");
//   service->addMap(t);                         // the service keeps a copy
//
// Border files are text: one "x,y" point per line (numbers with a decimal
// point, in the type's coordinate system) up to a line "END".

#include "geometry/core/BBox2D.h"
#include "geometry/core/Points.h"

#include <string>
#include <vector>

class Maptype {
public:
    // Border files larger than this are not read.
    static constexpr long long kMaxBorderFileBytes = 64ll << 20;

    Maptype();
    virtual ~Maptype();
    Maptype(const Maptype&) = default;
    Maptype& operator=(const Maptype&) = default;

    void setKey(const std::string& key) { key_ = key; }
    void setTitle(const std::string& title) { title_ = title; }
    void setId(const std::string& id) { id_ = id; }
    void setId2(const std::string& id) { id2_ = id; }
    void setKind(int kind) { kind_ = kind; }
    void setCoordSystem(int system) { coordSystem_ = system; }
    void setZone(int zone) { zone_ = zone; }
    void setBounds(const BBox2D& box) { bounds_ = box; }
    void setGeoBounds(const BBox2D& box) { geoBounds_ = box; }
    // Metres per pixel of the finest level.
    void setResolution(double x, double y) {
        resolutionX_ = x;
        resolutionY_ = y;
    }
    void setLevels(int first, int last) {
        firstLevel_ = first;
        lastLevel_ = last;
    }
    void setTileWidth(int w) { tileWidth_ = w; }
    void setTileHeight(int h) { tileHeight_ = h; }
    void setRasterWidth(int w) { rasterWidth_ = w; }
    void setRasterHeight(int h) { rasterHeight_ = h; }
    void setBackground(int red, int green, int blue) {
        background_[0] = red;
        background_[1] = green;
        background_[2] = blue;
    }
    // The tile server with its scheme ("https://host[:port]"); marks the type
    // remote.
    void setServer(const std::string& server) {
        server_ = server;
        remote_ = true;
    }
    // The tiles' path on the server; marks the type remote.
    void setServerPath(const std::string& path) {
        serverPath_ = path;
        remote_ = true;
    }
    void setLocalPath(const std::string& file) { localPath_ = file; }
    // Tile image format: 1 PNG, 2 JPEG.
    void setOption1(int value) { option1_ = value; }
    // 1: protected tiles (file extension ".mie"); 0: plain tiles.
    void setOption2(int value) { option2_ = value; }
    void setOption3(bool value) { option3_ = value; }
    // Shown in the layer list.
    void setListed(bool listed) { listed_ = listed; }
    // Shows or hides the map layer; true when that changed the visibility.
    bool setVisible(bool visible) {
        if (visible_ == visible) return false;
        visible_ = visible;
        return true;
    }

    const std::string& getKey() const { return key_; }
    const std::string& getTitle() const { return title_; }
    const std::string& getId() const { return id_; }
    const std::string& getId2() const { return id2_; }
    int getKind() const { return kind_; }
    int getCoordSystem() const { return coordSystem_; }
    int getZone() const { return zone_; }
    const BBox2D& getBounds() const { return bounds_; }
    const BBox2D& getGeoBounds() const { return geoBounds_; }
    double getResolutionX() const { return resolutionX_; }
    double getResolutionY() const { return resolutionY_; }
    int getFirstLevel() const { return firstLevel_; }
    int getLastLevel() const { return lastLevel_; }
    int getTileWidth() const { return tileWidth_; }
    int getTileHeight() const { return tileHeight_; }
    int getRasterWidth() const { return rasterWidth_; }
    int getRasterHeight() const { return rasterHeight_; }
    int getBackgroundRed() const { return background_[0]; }
    int getBackgroundGreen() const { return background_[1]; }
    int getBackgroundBlue() const { return background_[2]; }
    const std::string& getServer() const { return server_; }
    const std::string& getServerPath() const { return serverPath_; }
    bool isRemote() const { return remote_; }
    const std::string& getLocalPath() const { return localPath_; }
    int getOption1() const { return option1_; }
    int getOption2() const { return option2_; }
    bool getOption3() const { return option3_; }
    bool isListed() const { return listed_; }
    // Kept out of the layer list.
    bool isUnlisted() const { return !listed_; }
    bool isVisible() const { return visible_; }

    // Reads the border from one file; on failure (missing or unreadable
    // file, a line that is not "x,y", fewer than three points) the type is
    // left without border. `file` is an 8-bit file-system name.
    bool loadBorder(const std::string& file);
    // Reads one border polygon from each readable file; files that are
    // missing or unreadable are passed over. False, and no border, when none
    // could be read.
    bool loadBorderData(const std::vector<std::string>& files);
    bool hasBorder() const { return borderLoaded_; }
    const std::vector<std::vector<P2D>>& getBorder() const { return border_; }

private:
    std::string key_, title_, id_, id2_;
    int kind_ = 0;
    int coordSystem_ = -1;
    int zone_ = 0;
    BBox2D bounds_, geoBounds_;
    double resolutionX_ = 0, resolutionY_ = 0;
    int firstLevel_ = 0, lastLevel_ = 0;
    int tileWidth_ = 256, tileHeight_ = 256;
    int rasterWidth_ = 0, rasterHeight_ = 0;
    int background_[3] = {255, 255, 255};
    std::string server_, serverPath_, localPath_;
    bool remote_ = false;
    int option1_ = 1, option2_ = 0;
    bool option3_ = false;
    bool listed_ = false;
    bool visible_ = true;
    std::vector<std::vector<P2D>> border_;
    bool borderLoaded_ = false;
};

// A map type held by a map-tile service.
class Map : public Maptype {
public:
    explicit Map(const Maptype& type) : Maptype(type) {}
    // Releases the map's open file or connection (a description holds none).
    virtual void close() {}
};
