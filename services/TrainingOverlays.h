#pragma once
// What the training library lays over the 3D view while the training mode
// runs: inlay texts (a bottom row of labelled values, texts at the top
// corners and in the middle, a picture beside the top-right text), the
// background band behind the bottom row and pictures of the library's own.
// All are sprites of one Simple2DDraw, the sprite list, which the bridge adds
// to the 3D display at each start and deletes at the close. Positions are
// sprite centres in display pixels, x from the left, y from the bottom.

#include <QString>

#include <map>
#include <memory>
#include <vector>

#include "services/PavorinApi.h"

class Simple2D;
class Simple2DDraw;

struct InlayText {
    Simple2D* text = nullptr;     // the first text
    Simple2D* value = nullptr;    // the second text; none for 1, 15, -2, -1
    Simple2D* picture = nullptr;  // only id 1: the picture named by the second text
    int id = 0;
    QString first;
    QString second;
    int firstWidth = 0, firstHeight = 0;
    int secondWidth = 0, secondHeight = 0;
};

// A copy of a picture the library handed over, with its own pixels.
struct OverlayPicture {
    PV_OverlayImage record{};
    std::vector<unsigned char> pixels;
};

class TrainingOverlays {
public:
    // Inlay ids in the order of creation.
    static const std::vector<int>& inlayIds();
    // Largest side of an overlay picture.
    static constexpr int kMaxOverlaySide = 8192;

    TrainingOverlays();
    ~TrainingOverlays();
    TrainingOverlays(const TrainingOverlays&) = delete;
    TrainingOverlays& operator=(const TrainingOverlays&) = delete;

    // At a start: a new sprite list with the hidden background band, the
    // kept overlay sprites and, when there are none, the inlay texts.
    // backgroundFile is the band's picture.
    void create(const QString& backgroundFile);
    // At the close: the inlay texts and the sprite list go; the overlay
    // pictures and their sprites stay for the next start.
    void destroy();
    Simple2DDraw* spriteList() const { return sprites_.get(); }
    Simple2D* background() const { return background_; }

    // ---- library requests
    void showInlay(int id);
    void hideInlay(int id);
    void hideInlays();
    // False for an unknown id or when nothing changed.
    bool setInlayText(int id, const QString& first, const QString& second);
    void layout(int width, int height);
    void showBottomBackground();
    // Ignored unless 1 <= width, height <= 8192 and 1 <= bytes per pixel <= 4
    // with pixels.
    void setOverlayImage(int id, const PV_OverlayImage* image);
    void deleteOverlayImage(int id);
    void setOverlayImageVisible(int id, bool visible);

    InlayText* inlay(int id);
    std::vector<std::unique_ptr<InlayText>>& inlays() { return inlays_; }
    const std::map<int, OverlayPicture>& overlayPictures() const { return pictures_; }
    Simple2D* overlaySprite(int id) const;
    int bandHeight() const { return band_; }

    // The text as white, opaque glyphs on a transparent ground in the sprite;
    // the pixel size goes to width and height.
    static void renderText(Simple2D* sprite, const QString& text, int pointSize, int& width, int& height);

private:
    void addSprite(Simple2D* sprite);
    void createInlays();

    std::unique_ptr<Simple2DDraw> sprites_;
    Simple2D* background_ = nullptr;  // in the sprite list
    QString backgroundFile_;
    bool backgroundShown_ = false;
    std::vector<std::unique_ptr<InlayText>> inlays_;
    std::map<int, OverlayPicture> pictures_;
    std::map<int, Simple2D*> overlaySprites_;  // owned while no sprite list holds them
    int band_ = 0;
};
