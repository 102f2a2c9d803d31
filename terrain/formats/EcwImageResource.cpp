/*
 * Reads regions of a raster file through the raster-view layer and scales them to the requested
 * output size. The header read and each region read work on a view of their own and close it
 * before they return. A region read chooses the source window and read size, reads RGB lines,
 * resamples them if the read size differs from the output size, and converts them to the target
 * format. For a destination rectangle that isn't the whole region, the result is built in a
 * separate picture and placed into the output last.
 */
#include "terrain/formats/EcwImageResource.h"

#include <algorithm>
#include <vector>

#include "geometry/core/NumberText.h"
#include "terrain/pixels/PixelConvert.h"
#include "terrain/raster/RasterView.h"

std::string CImageFileResourceECW::toString() const {
    return kex::num::formatC("CImageFileResourceECW %p %d %s", static_cast<const void*>(this), int(memorySize()),
                             fileName().c_str());
}

bool CImageFileResourceECW::readHeader() {
    if (!isReadable()) {
        setError("file '%s' doesn't exist.", fileName().c_str());
        return markHeader(false);
    }
    RasterView* view = nullptr;
    if (rasterOpenFileView(filePath().c_str(), &view) != kRasterSuccess) {
        setError("Could not open view for file '%s'.", fileName().c_str());
        return markHeader(false);
    }
    RasterFileInfo info;
    rasterGetViewFileInfo(view, &info);
    setHeaderValues(8, info.bands, info.width, info.height);
    rasterCloseFileView(view);
    return markHeader(true);
}

bool CImageFileResourceECW::readRegionInto(int format, uint8_t* out, const RegionRequest& r) {
    // Cleared first, so that every early return leaves it false.
    sync().regionOk = false;
    const int ch = bytesOfFormatIndex(format);
    // The lines arrive as RGB, so 3 is the source layout; a format without a converter fails
    // before a view is opened.
    ByteRowConverter convert = byteConverterFor(3, ch);
    if (!convert) return false;
    RasterView* view = nullptr;
    int status = rasterOpenFileView(filePath().c_str(), &view);
    if (status != kRasterSuccess) {
        setError("Could not open view for file '%s'.\nError message: %s.", fileName().c_str(),
                 rasterErrorText(status));
        return false;
    }
    RasterFileInfo info;
    rasterGetViewFileInfo(view, &info);

    // A destination rectangle other than the whole region is rendered into a
    // picture of its size and placed afterwards.
    const bool useDestination =
        r.right > r.left && r.bottom > r.top && (r.right - r.left != r.width || r.bottom - r.top != r.height);
    const int tw = useDestination ? r.right - r.left : r.width;
    const int th = useDestination ? r.bottom - r.top : r.height;
    std::vector<uint8_t> placed;
    uint8_t* target = out;
    if (useDestination) {
        placed.assign(size_t(tw) * th * ch, 0);
        target = placed.data();
    }

    int x0 = r.x0, y0 = r.y0, x1 = r.x1, y1 = r.y1;
    const int innerW = tw - 2 * r.borderX, innerH = th - 2 * r.borderY;
    // The steps below divide by the inner size, so it must be positive.
    bool ok = innerW > 0 && innerH > 0;
    // The source rectangle is inclusive: in a picture 1000 wide the largest x1 is 999.
    if (ok && !(x0 >= 0 && y0 >= 0 && x1 >= x0 && y1 >= y0 && x1 < info.width && y1 < info.height)) {
        setError("Error setting view in file '%s'.\nError message: %s.", fileName().c_str(),
                 rasterErrorText(kRasterInvalidView));
        ok = false;
    }
    int missLeft = 0, missTop = 0, columns = 0, rows = 0;
    std::vector<uint8_t> lines;
    int readColumns = 0, readRows = 0;
    if (ok) {
        // Source pixels per output pixel, at least 1: 512 source columns over an inner width of
        // 256 give sx = 2.
        const int sx = std::max(1, (x1 - x0 + 1) / innerW), sy = std::max(1, (y1 - y0 + 1) / innerH);
        int missRight = 0, missBottom = 0;
        if (r.borderX) {
            // The border comes from neighbouring source pixels, so the window grows by one step.
            // At the picture's edge there are none, and an output column is left out instead: x0 =
            // 0 with tw = 258 gives missLeft = 1 and columns = 257 if the right side has a
            // neighbour.
            if (x0 == 0) missLeft = 1;
            else x0 = std::max(0, x0 - sx);
            if (x1 == info.width - 1) missRight = 1;
            else x1 = std::min(info.width - 1, x1 + sx);
        }
        if (r.borderY) {
            if (y0 == 0) missTop = 1;
            else y0 = std::max(0, y0 - sy);
            if (y1 == info.height - 1) missBottom = 1;
            else y1 = std::min(info.height - 1, y1 + sy);
        }
        columns = tw - missLeft - missRight;
        rows = th - missTop - missBottom;
        // The layer isn't asked for more pixels than the window has; enlarging is left to
        // resamplePixels below.
        readColumns = std::min(columns, x1 - x0 + 1);
        readRows = std::min(rows, y1 - y0 + 1);
        std::vector<int> bands(size_t(std::max(1, info.bands)));
        for (size_t i = 0; i < bands.size(); ++i) bands[i] = int(i);
        status = rasterSetFileView(view, int(bands.size()), bands.data(), x0, y0, x1, y1, readColumns, readRows);
        if (status != kRasterSuccess) {
            setError("Error setting view in file '%s'.\nError message: %s.", fileName().c_str(),
                     rasterErrorText(status));
            ok = false;
        }
    }
    if (ok) {
        lines.resize(size_t(readColumns) * readRows * 3);
        for (int y = 0; y < readRows; ++y) {
            // A failed line counts as read; a cancelled one ends the region.
            if (rasterReadViewLineRGB(view, lines.data() + size_t(y) * readColumns * 3) == kLineCancelled) {
                ok = false;
                break;
            }
        }
    }
    rasterCloseFileView(view);
    if (!ok) return false;

    std::vector<uint8_t> scaled;
    const uint8_t* rgb = lines.data();
    if (readColumns != columns || readRows != rows) {
        scaled.resize(size_t(columns) * rows * 3);
        resamplePixels(3, readColumns, readRows, lines.data(), 3, columns, rows, scaled.data());
        rgb = scaled.data();
    }
    // Rows are shifted by missTop and missLeft; edge pixels without a source keep what the target
    // held, 0 in the placed picture.
    for (int y = 0; y < rows; ++y)
        convert(rgb + size_t(y) * columns * 3, target + (size_t(y + missTop) * tw + missLeft) * ch, columns);
    if (useDestination) placeImage(ch, tw, th, placed.data(), r.width, r.height, out, r.left, r.top);
    sync().regionOk = true;
    return true;
}
