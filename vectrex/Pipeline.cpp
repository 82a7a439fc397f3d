// Draw requests: v_directDraw32 queues a line (or draws it at once), and handlePipeline turns
// the queue into a display list once per frame: it orders the lines, decides where the beam
// is re-zeroed, and precomputes ramps, rates and which registers the replay must write.
//
// Capacity: the queue holds PIPELINE_BASE_ITEMS requests and a display array
// PIPELINE_DISPLAY_ITEMS elements; one request can need up to four elements (brightness,
// zero, move, line). Queuing keeps a count of the elements the queued lines will need and
// refuses a line that would not fit, and every line after it in the frame, so every queued
// line is built and what is dropped is the end of the frame; the builder checks room
// again (the pipeline window adds lines at build time) and drops what does not fit.
#include <cstdio>
#include <cstring>

#include "EngineBus.h"
#include "EngineMath.h"
#include "EngineQueue.h"

extern "C" {
PipelineBaseItem pb[PIPELINE_BASE_ITEMS];
PipelineBaseItem* cpb = pb;
int pipelineCounter = 0;
int pipelineFilled = 0;
int commonHints = 0;
int myDebug = 0;
int pipelineDropped = 0;
}

namespace vectrex::engine {

namespace {

// A jump of at most this much on both axes is not worth a move of its own (beam units).
constexpr std::int32_t kNearEnough = 100;
// Direct drawing re-zeroes for a jump larger than this on either axis.
constexpr std::int32_t kDirectZeroJump = 7000;
// Queue items kept back for the pipeline window's frame (four lines).
constexpr int kFrameItems = 4;
// Elements one request can produce at most: brightness, zero, move, line or dot.
constexpr int kMaxElementsPerItem = 4;
// Lines are clipped to this box in engine coordinates before they are queued or drawn: it
// holds four svgalib screens, and within it every ramp length fits 16 bits and every rate
// stays below the largest one aimed at, whatever the caller passed.
constexpr std::int32_t kGuard = 1 << 17;

std::int64_t absDiff(std::int32_t a, std::int32_t b) {
    const std::int64_t d = std::int64_t{a} - b;
    return d < 0 ? -d : d;
}

bool isDot(const PipelineBaseItem& it) { return it.x0 == it.x1 && it.y0 == it.y1; }

// The builder's re-zero decision, shared with the element count of queuing.
bool needsZero(const PipelineBaseItem& it, std::int32_t cx, std::int32_t cy) {
    if (it.flags & PL_BASE_FORCE_ZERO) return true;
    if (it.flags & PL_BASE_FORCE_NO_ZERO) return false;
    const std::int64_t dx = absDiff(it.x0, cx), dy = absDiff(it.y0, cy);
    if (dx <= kNearEnough && dy <= kNearEnough) return false;
    const auto limit = static_cast<std::uint32_t>(resetToZeroDifMax);
    if (static_cast<std::uint32_t>(dx) <= limit && static_cast<std::uint32_t>(dy) <= limit) return false;
    return true;
}

// What the element count of one request depends on: the request before it in the built list.
struct Predecessor {
    bool known = false;           // false: the first of its chain, whose predecessor is not fixed yet
    std::int32_t brightness = 0;
    std::int32_t x = 0, y = 0;    // where it left the beam
};

int elementsFor(const PipelineBaseItem& it, const Predecessor& p) {
    if (!p.known) return kMaxElementsPerItem;
    int n = 1;
    if (it.brightness != p.brightness) ++n;
    if (needsZero(it, p.x, p.y)) n += (it.x0 != 0 || it.y0 != 0) ? 2 : 1;
    else if (it.x0 != p.x || it.y0 != p.y) ++n;
    return n;
}

// Queuing's view of the three chains the builder orders the queue into.
struct QueueBudget {
    Predecessor chain[3];
    int elements = 1;  // the end element
    int refused = 0;
    bool full = false;  // a line did not fit: every later one of this frame is refused too
};
QueueBudget budget;

int chainOf(const PipelineBaseItem& it) {
    if (it.flags & PL_BASE_FIRST) return 0;
    return isDot(it) ? 2 : 1;
}

void clearFreeItem() {
    if (pipelineCounter < PIPELINE_BASE_ITEMS) {
        cpb->flags = 0;
        cpb->label[0] = '\0';
    }
}

void copyLabel(char* to, const char* from) {
    std::size_t n = 0;
    if (from != nullptr)
        while (n < sizeof(PipelineBaseItem::label) - 1 && from[n] != '\0') ++n;
    if (n != 0) std::memcpy(to, from, n);
    to[n] = '\0';
}

std::int32_t clampBrightness(std::int32_t b) { return b < 0 ? 0 : (b > 255 ? 255 : b); }

void rotate(std::int32_t& x, std::int32_t& y) {
    const std::int32_t ox = x, oy = y;
    switch (orientation) {
        case 1: x = oy; y = -ox; break;
        case 2: x = -ox; y = -oy; break;
        case 3: x = -oy; y = ox; break;
        default: break;
    }
}

void queueLine(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, std::int32_t brightness,
               std::int32_t hints, const char* label) {
    // The interface's set-up empties the queue without building it: an empty queue is always
    // a new frame, whatever the budget held before.
    if (pipelineCounter == 0) budget = QueueBudget{};
    PipelineBaseItem candidate{};
    candidate.x0 = x0;
    candidate.y0 = y0;
    candidate.x1 = x1;
    candidate.y1 = y1;
    candidate.brightness = brightness;
    candidate.flags = hints | commonHints | (optimizationON == 0 ? PL_BASE_FORCE_ZERO : 0);
    const int chain = chainOf(candidate);
    const bool hidden = (candidate.flags & PL_BASE_HIDDEN) != 0;
    const int need = hidden ? 0 : elementsFor(candidate, budget.chain[chain]);
    if (budget.full || pipelineCounter >= PIPELINE_BASE_ITEMS - kFrameItems ||
        budget.elements + need > PIPELINE_DISPLAY_ITEMS) {
        // What is dropped is the end of the frame, not lines picked here and there.
        budget.full = true;
        ++budget.refused;
        return;
    }
    if (myDebug) std::printf("x0,y0,x1,y2: %i,%i,%i,%i\r\n", x0, y0, x1, y1);
    appendItem(x0, y0, x1, y1, brightness, candidate.flags, label);
    if (!hidden) {
        budget.elements += need;
        budget.chain[chain] = Predecessor{true, brightness, x1, y1};
    }
}

void drawNow(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, std::int32_t brightness) {
    v_setBrightness(static_cast<std::uint8_t>(brightness));
    write(ViaPCR, PcrBlank);
    // The cursor may lie anywhere after delta calls: the jump is taken in 64 bits, and only
    // a jump short enough to need no zero is moved by (then it fits 32 bits).
    const std::int64_t dx64 = std::int64_t{x0} - currentCursorX, dy64 = std::int64_t{y0} - currentCursorY;
    const std::int64_t adx = dx64 < 0 ? -dx64 : dx64, ady = dy64 < 0 ? -dy64 : dy64;
    const auto dx = static_cast<std::int32_t>(dx64), dy = static_cast<std::int32_t>(dy64);
    if (adx <= kNearEnough && ady <= kNearEnough && optimizationON) {
        // Close enough: the line starts where the beam is.
        lastScale = currentScale;
    } else {
        const auto strength = static_cast<std::uint32_t>(MAX_USED_STRENGTH);
        const std::int64_t far = adx > ady ? adx : ady;
        const auto m = static_cast<std::uint32_t>(far > 0xFFFFFFFFll ? 0xFFFFFFFFll : far);
        const std::uint64_t ms = strength == 0 ? m : (std::uint64_t{m} + strength - 1) / strength;
        const bool rezero = optimizationON == 0 || adx > kDirectZeroJump || ady > kDirectZeroJump ||
                            consecutiveDraws > MAX_CONSECUTIVE_DRAWS ||
                            static_cast<std::uint64_t>(currentScale) - ms > 20u;
        if (rezero) {
            zero();
            write(ViaPCR, PcrBlank);
            v_directDeltaMove32start_nosizing(x0, y0);
            consecutiveDraws = 0;
        } else {
            v_directDeltaMove32start_nosizing(dx, dy);
            ++consecutiveDraws;
        }
        lastScale = currentScale;
        currentScale = rampLength(std::int64_t{x1} - x0, std::int64_t{y1} - y0, MAX_USED_STRENGTH);
        awaitFlag(IfrTimer1);
        v_delayCycles(DELAY_AFTER_T1_END_VALUE);
    }
    // The line itself. currentScale already holds its length when the move computed it.
    const std::int64_t ldx = std::int64_t{x1} - x0, ldy = std::int64_t{y1} - y0;
    const std::uint16_t len = rampLength(ldx, ldy, MAX_USED_STRENGTH);
    if (currentScale != len) {
        lastScale = currentScale;
        currentScale = len;
    }
    loadY(dacByte(rampRate(ldy, len, SCALE_STRENGTH_DIF)));
    loadX(dacByte(rampRate(ldx, len, SCALE_STRENGTH_DIF)));
    startRamp();
    write(ViaPCR, PcrBeamOn);  // after the ramp has started: no bright dot at the start
    ++consecutiveDraws;
    currentCursorX = x1;
    currentCursorY = y1;
    endRamp();
    write(ViaPCR, PcrBlank);
}

void request(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, std::int32_t brightness,
             std::int32_t hints, const char* label) {
    if (setCustomClippEnabled) {
        Segment s{x0, y0, x1, y1};
        if (!clipSegment(s, Window{customClipxMin, customClipyMin, customClipxMax, customClipyMax})) return;
        x0 = s.x0; y0 = s.y0; x1 = s.x1; y1 = s.y1;
    }
    toEngineCoordinates(x0, y0, x0, y0);
    toEngineCoordinates(x1, y1, x1, y1);
    rotate(x0, y0);
    rotate(x1, y1);
    Segment s{x0, y0, x1, y1};
    if (!clipSegment(s, Window{-kGuard, -kGuard, kGuard, kGuard})) return;
    brightness = clampBrightness(brightness);
    if (usePipeline) queueLine(s.x0, s.y0, s.x1, s.y1, brightness, hints, label);
    else drawNow(s.x0, s.y0, s.x1, s.y1, brightness);
}

// Display list building.
struct Builder {
    PipelineDisplayItem* list = nullptr;
    int count = 0;
    std::int32_t lastBrightness = 256;
    std::int32_t dac = 256;
    std::int32_t yState = 256;
    std::int32_t lastLength = 0xFFFF;
    bool beamOn = false;
    bool afterZero = true;
    std::int32_t cx = 0, cy = 0;
    std::int32_t owedWait = 0;
    std::int32_t nextFlags = 0;
    bool followsMove = false;   // the element before was this request's own move
    std::int32_t moveLength = 0;

    PipelineDisplayItem& emit(std::int32_t type) {
        PipelineDisplayItem& e = list[count++];
        e = PipelineDisplayItem{};
        e.type = type;
        e.flags = nextFlags;
        return e;
    }

    void intensity(std::int32_t b) {
        PipelineDisplayItem& e = emit(PL_INTENSITY);
        if (b != dac) e.flags |= PL_Z_DAC;
        if (beamOn) e.flags |= PL_BLANK_BEFORE;
        e.intensity = b;
        e.wait = owedWait;
        lastBrightness = dac = b;
        owedWait = 0;
        beamOn = false;
        nextFlags = 0;
    }

    void zeroElement() {
        PipelineDisplayItem& e = emit(PL_ZERO);
        if (beamOn) e.flags |= PL_BLANK_BEFORE;
        e.scale = DELAY_ZERO_VALUE;
        e.wait = owedWait;
        nextFlags = PL_WAIT_BEFORE;
        owedWait = DELAY_ZERO_VALUE;
        beamOn = false;
        cx = cy = 0;
        afterZero = true;
    }

    // Distances in 64 bits: the window's frame is not clipped, and its corners may lie at
    // the ends of the 32-bit range.
    void ramp(PipelineDisplayItem& e, std::int64_t dx, std::int64_t dy) {
        if (afterZero) e.flags |= PL_AFTER_ZERO;
        lastScale = currentScale;
        currentScale = rampLength(dx, dy, MAX_USED_STRENGTH);
        const std::int32_t len = currentScale;
        e.scale = len;
        const std::int32_t y = rampRate(dy, currentScale, SCALE_STRENGTH_DIF);
        const std::int32_t x = rampRate(dx, currentScale, SCALE_STRENGTH_DIF);
        e.yRate = y;
        e.xRate = x;
        if (y != yState) {
            e.flags |= PL_Y_LOAD | PL_Y_SELECT;
            if (y == 0 && yState != 0) e.flags |= PL_Y_TO_ZERO | PL_Y_DAC;
            else if (y != dac) e.flags |= PL_Y_DAC;
            if (x != y) e.flags |= PL_X_DAC;
        } else if (x != dac) {
            e.flags |= PL_X_DAC;
        }
        if ((len & 0xFF) == (lastLength & 0xFF)) e.flags |= PL_SAME_LOW_BYTE;
        nextFlags = PL_WAIT_BEFORE | PL_RAMP_BEFORE;
        afterZero = false;
        yState = y;
        dac = x;
        lastLength = len;
        if (myDebug) {
            std::printf("BASE 1: x,y: %lld,%lld \r\n", static_cast<long long>(dx), static_cast<long long>(dy));
            std::printf("BASE 2: x,y: %i,%i :%i\r\n", len * x, len * y, len);
        }
    }

    void move(std::int64_t dx, std::int64_t dy, std::int32_t sx, std::int32_t sy) {
        PipelineDisplayItem& e = emit(PL_MOVE);
        if (beamOn) e.flags |= PL_BLANK_BEFORE;
        e.wait = owedWait;
        ramp(e, dx, dy);
        cx = sx;
        cy = sy;
        beamOn = false;
        followsMove = true;
        moveLength = e.scale;
    }

    void line(PipelineBaseItem& it) {
        PipelineDisplayItem& e = emit(PL_DRAW);
        if (beamOffBetweenConsecutiveDraws) {
            e.flags |= PL_BEAM_ON;
            if (beamOn) e.flags |= PL_BLANK_BEFORE;
        } else if (!beamOn) {
            e.flags |= PL_BEAM_ON;
        }
        e.wait = followsMove ? moveLength : owedWait;
        ramp(e, std::int64_t{it.x1} - it.x0, std::int64_t{it.y1} - it.y0);
        e.base = &it;
        cx = it.x1;
        cy = it.y1;
        beamOn = true;
        owedWait = e.scale;
    }

    void dot(const PipelineBaseItem& it) {
        PipelineDisplayItem& e = emit(PL_DOT);
        if (!beamOn) e.flags |= PL_BEAM_ON;
        e.scale = 5;
        e.wait = followsMove ? moveLength : owedWait;
        nextFlags = PL_WAIT_BEFORE;
        owedWait = 5;
        cx = it.x0;
        cy = it.y0;
        beamOn = true;
    }

    // Elements this request needs from the current state (the same decisions as add()).
    int need(const PipelineBaseItem& it) const {
        return elementsFor(it, Predecessor{true, lastBrightness, cx, cy});
    }

    void add(PipelineBaseItem& it) {
        followsMove = false;
        if (it.brightness != lastBrightness) intensity(it.brightness);
        if (needsZero(it, cx, cy)) zeroElement();
        if (it.x0 != cx || it.y0 != cy) move(std::int64_t{it.x0} - cx, std::int64_t{it.y0} - cy, it.x0, it.y0);
        if (isDot(it)) dot(it);
        else line(it);
        it.flags = 0;
    }

    void end() {
        PipelineDisplayItem& e = emit(PL_END);
        if (beamOn) e.flags |= PL_BLANK_BEFORE;
        e.wait = owedWait;
    }
};

void clipQueue() {
    // The window's frame, drawn first and never clipped itself.
    constexpr std::int32_t kFrameFlags = PL_BASE_FIRST | PL_BASE_NO_CLIP;
    constexpr std::int32_t kFrameBrightness = 90;
    const std::int32_t x0 = clipminX, y0 = clipminY, x1 = clipmaxX, y1 = clipmaxY;
    const std::int32_t firstFlags = (pipelineCounter < PIPELINE_BASE_ITEMS ? cpb->flags : 0) | kFrameFlags;
    appendItem(x0, y0, x0, y1, kFrameBrightness, firstFlags, "ARG");
    appendItem(x0, y1, x1, y1, kFrameBrightness, kFrameFlags, "ARG");
    appendItem(x1, y1, x1, y0, kFrameBrightness, kFrameFlags, "ARG");
    appendItem(x1, y0, x0, y0, kFrameBrightness, kFrameFlags, "ARG");
    // Items appended while clipping are visited too (they carry the exemption).
    for (int i = 0; i < pipelineCounter; ++i) {
        PipelineBaseItem& it = pb[i];
        if (it.flags & PL_BASE_NO_CLIP) continue;
        if (clipMode == 0) cohen_sutherland(&it, clipminX, clipminY, clipmaxX, clipmaxY);
        else if (clipMode == 1) reverse_cohen_sutherland(&it, clipminX, clipminY, clipmaxX, clipmaxY);
    }
}

PipelineBaseItem* orderQueue() {
    PipelineBaseItem* head[3] = {nullptr, nullptr, nullptr};
    PipelineBaseItem* tail[3] = {nullptr, nullptr, nullptr};
    for (int i = 0; i < pipelineCounter; ++i) {
        PipelineBaseItem& it = pb[i];
        const int c = chainOf(it);
        it.next = nullptr;
        it.prev = tail[c];
        if (tail[c]) tail[c]->next = &it;
        else head[c] = &it;
        tail[c] = &it;
    }
    PipelineBaseItem* first = nullptr;
    PipelineBaseItem* last = nullptr;
    for (int c = 0; c < 3; ++c) {
        if (!head[c]) continue;
        if (last) {
            last->next = head[c];
            head[c]->prev = last;
        } else {
            first = head[c];
        }
        last = tail[c];
    }
    return first;
}

}  // namespace

PipelineBaseItem* appendItem(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1,
                             std::int32_t brightness, std::int32_t flags, const char* label) {
    if (pipelineCounter >= PIPELINE_BASE_ITEMS) return nullptr;
    PipelineBaseItem* it = cpb;
    it->y0 = y0;
    it->x0 = x0;
    it->y1 = y1;
    it->x1 = x1;
    it->brightness = brightness;
    it->flags = flags;
    copyLabel(it->label, label);
    it->next = it->prev = nullptr;
    ++pipelineCounter;
    cpb = &pb[pipelineCounter];
    clearFreeItem();
    return it;
}

void countDropped() { ++budget.refused; }

}  // namespace vectrex::engine

using namespace vectrex::engine;

extern "C" {

void v_directDraw32(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t brightness) {
    request(x0, y0, x1, y1, brightness, 0, nullptr);
}

void v_directDraw32Hinted(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t brightness, int32_t hints) {
    request(x0, y0, x1, y1, brightness, hints, nullptr);
}

void v_directDraw32HintedDebug(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t brightness,
                               int32_t hints, const char* label) {
    request(x0, y0, x1, y1, brightness, hints, label);
}

int handlePipeline(void) {
    if (pipelineCounter > 0) pipelineFilled = 1;
    if (clipActive) clipQueue();
    PipelineBaseItem* it = orderQueue();

    Builder b;
    b.list = pl;
    if (myDebug) std::printf("Base pipeline has %i items!\r\n", pipelineCounter);
    for (; it != nullptr; it = it->next) {
        if (it->flags & PL_BASE_HIDDEN) {
            it->flags = 0;
            continue;
        }
        // Room for this request and the end element; what does not fit is dropped.
        if (b.count + b.need(*it) + 1 > PIPELINE_DISPLAY_ITEMS) {
            it->flags = 0;
            countDropped();
            continue;
        }
        b.add(*it);
    }
    b.end();

    pipelineDropped = budget.refused;
    budget = QueueBudget{};
    pipelineAlt = 1 - pipelineAlt;
    pl = _P[pipelineAlt];
    // The first item keeps its label: the list just built still shows it (browse mode and
    // the trace print the labels of the lines they draw). Its flags are 0, as every item's
    // the builder walked, and queuing writes a label with every item.
    cpb = pb;
    pipelineCounter = 0;
    return 0;
}

}  // extern "C"
