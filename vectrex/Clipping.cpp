// Line clipping: the custom window in the caller's coordinates, and the pipeline window on
// the queued lines (keep inside, or keep outside for the calibration overlay), both by
// Cohen-Sutherland in integer arithmetic.
#include "EngineMath.h"
#include "EngineQueue.h"

extern "C" {
int setCustomClippEnabled = 0;
int customClipxMin = 0;
int customClipyMin = 0;
int customClipxMax = 0;
int customClipyMax = 0;
int clipActive = 0;
int clipMode = 1;
int clipminX = -10000;
int clipminY = 0;
int clipmaxX = 10000;
int clipmaxY = 15000;
}

namespace {

using namespace vectrex::engine;

// Marks a custom-clipped line that has nothing left to draw.
constexpr std::int32_t kRejected = 1000000;

Segment segmentOf(const PipelineBaseItem& item) { return {item.x0, item.y0, item.x1, item.y1}; }

}  // namespace

extern "C" {

void setCustomClipping(int enabled, int xmin, int ymin, int xmax, int ymax) {
    setCustomClippEnabled = enabled;
    customClipxMin = xmin;
    customClipyMin = ymin;
    customClipxMax = xmax;
    customClipyMax = ymax;
}

int compute_outcode(int x, int y, int xmin, int ymin, int xmax, int ymax) {
    return outcode(x, y, xmin, ymin, xmax, ymax);
}

void cohen_sutherlandCustom(int32_t* x0, int32_t* y0, int32_t* x1, int32_t* y1, int xmin, int ymin,
                            int xmax, int ymax) {
    Segment s{*x0, *y0, *x1, *y1};
    if (clipSegment(s, Window{xmin, ymin, xmax, ymax})) {
        *x0 = s.x0;
        *y0 = s.y0;
        *x1 = s.x1;
        *y1 = s.y1;
    } else {
        *x0 = kRejected;
    }
}

void cohen_sutherland(PipelineBaseItem* item, int xmin, int ymin, int xmax, int ymax) {
    Segment s = segmentOf(*item);
    if (clipSegment(s, Window{xmin, ymin, xmax, ymax})) {
        item->y0 = s.y0;
        item->x0 = s.x0;
        item->y1 = s.y1;
        item->x1 = s.x1;
        item->flags |= PL_BASE_CLIP_ACCEPTED;
    } else {
        item->flags |= PL_BASE_HIDDEN;
    }
}

void reverse_cohen_sutherland(PipelineBaseItem* item, int xmin, int ymin, int xmax, int ymax) {
    // The item itself is replaced by the pieces outside the window.
    item->flags |= PL_BASE_HIDDEN;
    const std::int32_t brightness = item->brightness;
    const std::int32_t pieceFlags = (item->flags & ~PL_BASE_HIDDEN) | PL_BASE_NO_CLIP;
    auto append = [&](const Segment& p) {
        if (appendItem(p.x0, p.y0, p.x1, p.y1, brightness, pieceFlags, "") == nullptr) countDropped();
    };
    Segment s = segmentOf(*item);
    const bool inside = clipSegment(s, Window{xmin, ymin, xmax, ymax},
                                    [&](int end, const Segment& before, const Segment& after) {
                                        if (end == 0) append({before.x0, before.y0, after.x0, after.y0});
                                        else append({after.x1, after.y1, before.x1, before.y1});
                                    });
    if (!inside) append(s);
}

}  // extern "C"
