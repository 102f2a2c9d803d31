#pragma once
// SearchMarkManager: the marks of the current search results in the 2D view
// (places, addresses, points of interest and streets) and the tool tip of
// the mark under the pointer. The search panels fill and clear the lists;
// the 2D view draws them through drawable2D() and asks mouseEvent() for the
// tool tip; the 3D view's drawable draws nothing. One manager in the process.

#include <QString>

#include <functional>
#include <memory>
#include <vector>

#include "render/DrawableObject.h"
#include "render/search/SearchMarkRecords.h"
#include "render/streets/StreetDesign.h"
#include "render/streets/StreetShape.h"

class Camera;
class DispManager;

class SearchDrawable2D : public DrawableObject {
public:
    void draw() override;
};

class SearchDrawable3D : public DrawableObject {
public:
    void draw() override {}
};

class SearchMarkManager {
public:
    static SearchMarkManager* instance();
    SearchMarkManager();
    SearchMarkManager(const SearchMarkManager&) = delete;
    SearchMarkManager& operator=(const SearchMarkManager&) = delete;

    void addPlaceMark(const marks::SearchResultV6& mark) { placeMarks.push_back(mark); }
    void addAddressMark(const marks::SearchResultV6& mark) { addressMarks.push_back(mark); }
    void addFeatureMark(const marks::SearchMark& mark) { featureMarks.push_back(mark); }
    void addStreetMark(const StreetShape& shape, const QString& label) {
        streetMarks.push_back({label, shape});
    }
    void clearPlaceMarks() { placeMarks.clear(); }
    void clearStreetMarks() { streetMarks.clear(); }
    void clearFeatureMarks() { featureMarks.clear(); }
    void clearAddressMarks() { addressMarks.clear(); }

    // The 2D view's camera (its eye height and rows give the marks' size).
    void setCamera2D(const Camera* camera) { camera2D_ = camera; }
    // Draws every mark into the current 2D context; the display's camera
    // when one is given, else the 2D view's.
    // The streets are left out when drawStreetsUnderLabels drew them since
    // the last call.
    void draw(const DispManager* display = nullptr);
    // The street marks alone, for the vector layer to draw over its streets
    // and under their names, so that a marked street keeps its name in view.
    void drawStreetsUnderLabels();
    // The tool tip of the first mark under the point (local 2D map
    // coordinates): places, addresses, points of interest, then streets.
    QString mouseEvent(const P2D& point) const;

    SearchDrawable2D* drawable2D();
    SearchDrawable3D* drawable3D();

    // The design of a point-of-interest subtype, from the feature designs
    // (null: no design, the mark is skipped).
    using PoiDesignSource = std::function<const marks::FeaturePOIDesign*(int subtype)>;
    static void setPoiDesignSource(PoiDesignSource source);

    struct StreetMark {
        QString label;
        StreetShape shape;
    };
    std::vector<marks::SearchResultV6> placeMarks;
    std::vector<StreetMark> streetMarks;
    std::vector<marks::SearchMark> featureMarks;
    std::vector<marks::SearchResultV6> addressMarks;
    // Width 10 at level 0 (selected), red filled, black border.
    StreetDesign streetDesign;
    marks::FeaturePOIDesign placeDesign;
    marks::FeaturePOIDesign addressDesign;

private:
    friend class SearchDrawable2D;
    // Half size of a mark in map units for a design.
    static double halfSize(const marks::FeaturePOIDesign& design, const Camera& camera);
    void drawIcon(const marks::FeaturePOIDesign& design, double lon, double lat, double h,
                  double alpha) const;

    void drawStreets();

    const Camera* camera2D_ = nullptr;
    bool streetsDrawn_ = false;
    std::unique_ptr<SearchDrawable2D> drawable2D_;
    std::unique_ptr<SearchDrawable3D> drawable3D_;
};
