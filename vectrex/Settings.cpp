// Start-up of the interface library and the settings file of per-console tuning.
//
// The file `default` in the directory `settings` is a raw 1024-byte image: the engine's
// tuning in bytes 0-59, little-endian, and whatever else the image held in the rest. A
// program may keep a file of its own beside it. How the files are reached, read and saved
// (never a short file, the mode, owner and links kept) is in SettingsFiles. Where the working
// directory has no settings/default, the settings are read from the directory the program
// names in v_settingsFallback, if it names one (the emulated console's launcher names the
// shipped settings); saves still go to settings/, so a shipped file is never written.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <type_traits>

#include "ServicesBus.h"
#include "SettingsFiles.h"

extern "C" {
unsigned char v_settingsBlob[V_SETTINGS_SIZE] = {};
unsigned char* currentSettings = nullptr;
const char* knownName = "";
void* knownBlob = nullptr;
int32_t knownBlobSize = 0;
const char* v_settingsFallback = nullptr;
int timerMark = 0;
}

namespace {

using namespace vectrex::engine;
using namespace vectrex::services;

// ---- The image's layout ---------------------------------------------------------------------

enum Field : std::size_t {
    FieldIsCranky = 0,
    FieldRefresh = 4,
    FieldOptimization = 8,
    FieldCalibration = 12,
    FieldSizeX = 16,
    FieldSizeY = 20,
    FieldOffsetX = 24,
    FieldOffsetY = 26,
    FieldOrientation = 28,
    FieldMaxStrength = 32,
    FieldMaxConsecutive = 36,
    FieldDelayZero = 40,
    FieldDelayAfterT1 = 44,
    FieldScaleDif = 48,
    FieldCycleEquivalent = 52,
    FieldBeamOff = 56,
    FieldsEnd = 60,
};

// The file fixes each field's width and place on every build, 32- and 64-bit alike: the engine
// variables must keep these widths (put and get move sizeof the variable's type), the sizes
// are IEEE 754 singles, and the fields follow each other without overlap inside the image.
static_assert(sizeof(isCranky) == 1 && sizeof(calibrationValue) == 1, "one-byte fields");
static_assert(sizeof(offsetX) == 2 && sizeof(offsetY) == 2 && sizeof(SCALE_STRENGTH_DIF) == 2, "two-byte fields");
static_assert(sizeof(Vec_Rfrsh) == 4 && sizeof(optimizationON) == 4 && sizeof(orientation) == 4 &&
                  sizeof(MAX_USED_STRENGTH) == 4 && sizeof(MAX_CONSECUTIVE_DRAWS) == 4 &&
                  sizeof(DELAY_ZERO_VALUE) == 4 && sizeof(DELAY_AFTER_T1_END_VALUE) == 4 &&
                  sizeof(cycleEquivalent) == 4 && sizeof(beamOffBetweenConsecutiveDraws) == 4,
              "four-byte fields");
static_assert(sizeof(sizeX) == 4 && sizeof(sizeY) == 4 && std::numeric_limits<float>::is_iec559,
              "sizes are IEEE 754 singles");
static_assert(FieldIsCranky + 1 <= FieldRefresh && FieldRefresh + 4 <= FieldOptimization &&
                  FieldOptimization + 4 <= FieldCalibration && FieldCalibration + 1 <= FieldSizeX &&
                  FieldSizeX + 4 <= FieldSizeY && FieldSizeY + 4 <= FieldOffsetX && FieldOffsetX + 2 <= FieldOffsetY &&
                  FieldOffsetY + 2 <= FieldOrientation && FieldOrientation + 4 <= FieldMaxStrength &&
                  FieldMaxStrength + 4 <= FieldMaxConsecutive && FieldMaxConsecutive + 4 <= FieldDelayZero &&
                  FieldDelayZero + 4 <= FieldDelayAfterT1 && FieldDelayAfterT1 + 4 <= FieldScaleDif &&
                  FieldScaleDif + 2 <= FieldCycleEquivalent && FieldCycleEquivalent + 4 <= FieldBeamOff &&
                  FieldBeamOff + 4 == FieldsEnd && std::size_t{FieldsEnd} <= std::size_t{V_SETTINGS_SIZE},
              "fields in file order inside the image");

template <typename T>
void put(std::size_t at, T value) {
    std::make_unsigned_t<std::conditional_t<std::is_same_v<T, float>, std::uint32_t, T>> bits{};
    static_assert(sizeof(bits) == sizeof(T));
    std::memcpy(&bits, &value, sizeof(T));
    for (std::size_t i = 0; i < sizeof(T); ++i) v_settingsBlob[at + i] = static_cast<unsigned char>(bits >> (8 * i));
}

template <typename T>
T get(std::size_t at) {
    std::make_unsigned_t<std::conditional_t<std::is_same_v<T, float>, std::uint32_t, T>> bits{};
    static_assert(sizeof(bits) == sizeof(T));
    for (std::size_t i = 0; i < sizeof(T); ++i)
        bits = static_cast<decltype(bits)>(bits | (static_cast<decltype(bits)>(v_settingsBlob[at + i]) << (8 * i)));
    T value;
    std::memcpy(&value, &bits, sizeof(T));
    return value;
}

// ---- Defaults ---------------------------------------------------------------------------------

constexpr std::int8_t kIsCranky = 1;
constexpr int kRefresh = 0x3075;  // 30000 cycles of the 1.5 MHz VIA clock: 20 ms, bytes swapped
constexpr int kOptimization = 1;
constexpr std::uint8_t kCalibration = 0;
constexpr float kSize = 1.0f;
constexpr std::int16_t kOffset = 0;
constexpr int kOrientation = 0;
constexpr int kMaxStrength = 100;
constexpr int kMaxConsecutive = 65;
constexpr int kDelayZero = 40;
constexpr int kDelayAfterT1 = 20;
constexpr std::uint16_t kScaleDif = 2;
constexpr int kCycleEquivalent = 666;
constexpr int kBeamOff = 1;

void setTuningDefaults() {
    isCranky = kIsCranky;
    Vec_Rfrsh = kRefresh;
    optimizationON = kOptimization;
    calibrationValue = kCalibration;
    sizeX = sizeY = kSize;
    offsetX = offsetY = kOffset;
    orientation = kOrientation;
    MAX_USED_STRENGTH = kMaxStrength;
    MAX_CONSECUTIVE_DRAWS = kMaxConsecutive;
    DELAY_ZERO_VALUE = kDelayZero;
    DELAY_AFTER_T1_END_VALUE = kDelayAfterT1;
    SCALE_STRENGTH_DIF = kScaleDif;
    cycleEquivalent = kCycleEquivalent;
    beamOffBetweenConsecutiveDraws = kBeamOff;
}

// ---- Values the engine cannot work with --------------------------------------------------------
//
// A damaged or foreign file can hold anything. These are put back to their defaults, with a
// line saying so:
// - MAX_USED_STRENGTH outside 10..127, the calibration screen's own range: it divides every
//   extent into a ramp length, and the rates it aims at must fit the signed 8-bit DAC; below
//   10 the lines shrink (strength 1 draws a line as one dot) and so does the calibration
//   screen that could mend it;
// - SCALE_STRENGTH_DIF above 10, the calibration screen's limit: it is added to every ramp
//   length before the rates are divided out, and a large one makes every line a dot;
// - DELAY_ZERO_VALUE and DELAY_AFTER_T1_END_VALUE outside 1..255: a negative or zero wait
//   leaves the integrators unsettled, a huge one stalls every line (the calibration screen
//   keeps the ramp-end wait in 1..255);
// - isCranky below 0: it is a count of extra cycles;
// - a refresh count below 1500 cycles (1 ms): the boundary's own corner excursion and offset
//   reset take most of such a period, and a count of 0 has timer 2 run out at once;
// - sizeX, sizeY not finite or beyond +-16: positions must stay inside 32 bits and ramps
//   inside 16 bits;
// - cycleEquivalent outside 1..10000 ns: it times the cycle-based mark waits.
constexpr int kMinStrengthLimit = 10;
constexpr int kMaxStrengthLimit = 127;
constexpr int kScaleDifLimit = 10;
constexpr int kDelayLimit = 255;
constexpr unsigned kMinRefreshCycles = 1500;
constexpr float kSizeLimit = 16.0f;
constexpr int kCycleEquivalentLimit = 10000;

void reportCorrected(const char* name, long long bad, long long taken) {
    std::printf("Setting %s = %lld cannot be used, %lld taken instead\r\n", name, bad, taken);
}

template <typename T>
void correctRange(const char* name, T& value, long long lo, long long hi, T fallback) {
    if (value < lo || value > hi) {
        reportCorrected(name, static_cast<long long>(value), static_cast<long long>(fallback));
        value = fallback;
    }
}

void correctSize(const char* name, float& value) {
    if (!std::isfinite(value) || std::fabs(value) > kSizeLimit) {
        std::printf("Setting %s = %g cannot be used, %g taken instead\r\n", name, static_cast<double>(value),
                    static_cast<double>(kSize));
        value = kSize;
    }
}

unsigned refreshCycles(int swapped) {
    return ((static_cast<unsigned>(swapped) & 0xFFu) << 8) | ((static_cast<unsigned>(swapped) >> 8) & 0xFFu);
}

void correctUnusable() {
    correctRange("MAX_USED_STRENGTH", MAX_USED_STRENGTH, kMinStrengthLimit, kMaxStrengthLimit, kMaxStrength);
    correctRange("SCALE_STRENGTH_DIF", SCALE_STRENGTH_DIF, 0, kScaleDifLimit, kScaleDif);
    correctRange("DELAY_ZERO_VALUE", DELAY_ZERO_VALUE, 1, kDelayLimit, kDelayZero);
    correctRange("DELAY_AFTER_T1_END_VALUE", DELAY_AFTER_T1_END_VALUE, 1, kDelayLimit, kDelayAfterT1);
    correctRange("isCranky", isCranky, 0, INT8_MAX, kIsCranky);
    if (refreshCycles(Vec_Rfrsh) < kMinRefreshCycles) {
        reportCorrected("Vec_Rfrsh", Vec_Rfrsh, kRefresh);
        Vec_Rfrsh = kRefresh;
    }
    correctSize("sizeX", sizeX);
    correctSize("sizeY", sizeY);
    correctRange("cycleEquivalent", cycleEquivalent, 1, kCycleEquivalentLimit, kCycleEquivalent);
}

// ---- Files ------------------------------------------------------------------------------------

constexpr const char* kDefaultFile = "default";

// The caller's file name, kept here: the caller's text may not outlive the call, and the
// calibration menu's DONE saves to it much later.
char knownNameBuffer[PATH_MAX] = {};

void rememberCaller(const char* name, void* blob, int32_t size) {
    if (name == nullptr) name = "";
    if (name != knownNameBuffer) {
        std::strncpy(knownNameBuffer, name, sizeof knownNameBuffer - 1);
        knownNameBuffer[sizeof knownNameBuffer - 1] = '\0';
    }
    knownName = knownNameBuffer;
    knownBlob = blob;
    knownBlobSize = size;
}

// The caller's block as far as it can be used: a null block or a negative size is no block.
std::size_t blockSize(const void* blob, int32_t size) {
    return (blob == nullptr || size <= 0) ? 0 : static_cast<std::size_t>(size);
}

const char* shownName(const char* name) { return name[0] == '\0' ? kDefaultFile : name; }

// A FIFO, a device or a directory under a settings name is left alone: reading one could
// block start-up, writing one would send the image elsewhere.
void reportNotRegular(const char* name) { std::printf("File %s is not a regular file, skipped\r\n", name); }

// The image is read into this buffer first, so that a short file leaves the image as it was.
unsigned char readBuffer[V_SETTINGS_SIZE];

// Opens a file of the settings directory for reading, with the message of a failure.
std::FILE* openOrReport(int dir, const char* name) {
    std::FILE* f = nullptr;
    switch (files::openForReading(dir, name, f)) {
        case files::OpenResult::Opened: return f;
        case files::OpenResult::Failed: std::printf("Could not open file %s (%i) \r\n", name, errno); break;
        case files::OpenResult::NotRegular: reportNotRegular(name); break;
    }
    return nullptr;
}

// Loads from the settings directory `dir` (closed here): the image, then the caller's file.
int loadFrom(int dir, const char* name, void* blob, int32_t size) {
    std::FILE* f = openOrReport(dir, kDefaultFile);
    if (f == nullptr) {
        close(dir);
        return 0;
    }
    errno = 0;
    const std::size_t records = std::fread(readBuffer, sizeof readBuffer, 1, f);
    if (records != 1) {
        std::printf("Read(1) of %s fails (len loaded: %i) (Error: %i)\r\n", kDefaultFile,
                    static_cast<int>(records), errno);
        std::fclose(f);
        close(dir);
        return 0;
    }
    std::memcpy(v_settingsBlob, readBuffer, sizeof readBuffer);
    applyLoadedSettings();
    std::fclose(f);
    if (name[0] == '\0') {
        close(dir);
        return 1;
    }

    f = openOrReport(dir, name);
    if (f == nullptr) {
        close(dir);
        return 0;
    }
    const std::size_t n = blockSize(blob, size);
    if (n != 0) {
        errno = 0;
        const std::size_t got = std::fread(blob, n, 1, f);
        if (got != 1) {
            std::printf("Read(2) of %s fails (len loaded: %i) (Error: %i)\r\n", name, static_cast<int>(got), errno);
            std::fclose(f);
            close(dir);
            return 0;
        }
    }
    std::fclose(f);
    close(dir);
    return 1;
}

bool haveFallback() { return v_settingsFallback != nullptr && v_settingsFallback[0] != '\0'; }

// The working directory has no settings of its own: the program's fallback directory, if any.
int loadFallback(const char* name, void* blob, int32_t size) {
    if (!haveFallback()) return 0;
    std::printf("Loading settings from %s!\r\n", v_settingsFallback);
    const int dir = open(v_settingsFallback, O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) {
        std::printf("NO settings directory found...(%i)!\r\n", errno);
        return 0;
    }
    return loadFrom(dir, name, blob, size);
}

int load(const char* name, void* blob, int32_t size) {
    const int dir = files::openSettingsDirectory();
    if (dir < 0) {
        std::printf("NO settings directory found...(%i)!\r\n", errno);
        return loadFallback(name, blob, size);
    }
    if (haveFallback() && faccessat(dir, kDefaultFile, F_OK, AT_EACCESS) != 0) {
        std::printf("Could not open file %s (%i) \r\n", kDefaultFile, errno);
        close(dir);
        return loadFallback(name, blob, size);
    }
    return loadFrom(dir, name, blob, size);
}

// Saves one file, with the messages of a failure; `which` numbers it in them (1 the
// default file, 2 the caller's).
bool saveOrReport(int dir, const char* name, const void* data, std::size_t size, int which) {
    int written = 0;
    switch (files::save(dir, name, data, size, written)) {
        case files::SaveResult::Saved: return true;
        case files::SaveResult::NotOpened: std::printf("Could not open file %s (%i) \r\n", name, errno); break;
        case files::SaveResult::NotWritten:
            std::printf("File not saved (%i) (size written = %i) (error: %i)\r\n", which, written, errno);
            break;
        case files::SaveResult::NotRegular: reportNotRegular(name); break;
    }
    return false;
}

int save(const char* name, const void* blob, int32_t size) {
    const int dir = files::openSettingsDirectory();
    if (dir < 0) {
        std::printf("NO settings directory found...(%i)!\r\n", errno);
        return 0;
    }
    prepareSaveSettings();
    const bool saved = saveOrReport(dir, kDefaultFile, v_settingsBlob, sizeof v_settingsBlob, 1) &&
                       (name[0] == '\0' || saveOrReport(dir, name, blob, blockSize(blob, size), 2));
    close(dir);
    return saved ? 1 : 0;
}

}  // namespace

extern "C" {

void applyLoadedSettings(void) {
    isCranky = get<std::int8_t>(FieldIsCranky);
    Vec_Rfrsh = static_cast<int>(get<std::uint32_t>(FieldRefresh));
    optimizationON = get<std::int32_t>(FieldOptimization);
    calibrationValue = get<std::uint8_t>(FieldCalibration);
    sizeX = get<float>(FieldSizeX);
    sizeY = get<float>(FieldSizeY);
    offsetX = get<std::int16_t>(FieldOffsetX);
    offsetY = get<std::int16_t>(FieldOffsetY);
    orientation = get<std::int32_t>(FieldOrientation);
    MAX_USED_STRENGTH = get<std::int32_t>(FieldMaxStrength);
    MAX_CONSECUTIVE_DRAWS = get<std::int32_t>(FieldMaxConsecutive);
    DELAY_ZERO_VALUE = get<std::int32_t>(FieldDelayZero);
    DELAY_AFTER_T1_END_VALUE = get<std::int32_t>(FieldDelayAfterT1);
    SCALE_STRENGTH_DIF = get<std::uint16_t>(FieldScaleDif);
    cycleEquivalent = get<std::int32_t>(FieldCycleEquivalent);
    beamOffBetweenConsecutiveDraws = get<std::int32_t>(FieldBeamOff);
    correctUnusable();
    currentSettings = v_settingsBlob;
}

void prepareSaveSettings(void) {
    put<std::int8_t>(FieldIsCranky, isCranky);
    put<std::uint32_t>(FieldRefresh, static_cast<std::uint32_t>(Vec_Rfrsh));
    put<std::int32_t>(FieldOptimization, optimizationON);
    put<std::uint8_t>(FieldCalibration, calibrationValue);
    put<float>(FieldSizeX, sizeX);
    put<float>(FieldSizeY, sizeY);
    put<std::int16_t>(FieldOffsetX, offsetX);
    put<std::int16_t>(FieldOffsetY, offsetY);
    put<std::int32_t>(FieldOrientation, orientation);
    put<std::int32_t>(FieldMaxStrength, MAX_USED_STRENGTH);
    put<std::int32_t>(FieldMaxConsecutive, MAX_CONSECUTIVE_DRAWS);
    put<std::int32_t>(FieldDelayZero, DELAY_ZERO_VALUE);
    put<std::int32_t>(FieldDelayAfterT1, DELAY_AFTER_T1_END_VALUE);
    put<std::uint16_t>(FieldScaleDif, SCALE_STRENGTH_DIF);
    put<std::int32_t>(FieldCycleEquivalent, cycleEquivalent);
    put<std::int32_t>(FieldBeamOff, beamOffBetweenConsecutiveDraws);
    currentSettings = v_settingsBlob;
}

void handleVectorRequest(void) {}

int v_loadSettings(const char* name, void* blob, int32_t blobSize) {
    rememberCaller(name, blob, blobSize);
    std::printf("Loading settings for: %s!\r\n", shownName(knownName));
    return load(knownName, blob, blobSize);
}

int v_saveSettings(const char* name, void* blob, int32_t blobSize) {
    rememberCaller(name, blob, blobSize);
    std::printf("Saving settings for: %s!\r\n", shownName(knownName));
    return save(knownName, blob, blobSize);
}

int v_init_(int /*unused*/) {
    std::printf("v_init()\r\n");

    // Sound: the chip starts silent, with the reset the sound module does itself.
    v_initSound();

    // Engine.
    bufferType = 0;
    setCustomClippEnabled = 0;
    commonHints = 0;
    browseMode = 0;
    pipelineFilled = 0;
    currentBrowsline = 0;
    currentDisplayedBrowseLine = -1;
    resetToZeroDifMax = 4000;
    clipMode = 1;
    clipActive = 0;
    clipminX = -10000;
    clipmaxX = 10000;
    clipminY = 0;
    clipmaxY = 15000;
    timerMark = 0;
    usePipeline = 1;
    pipelineAlt = 0;
    pipelineCounter = 0;
    pl = P0;
    cpb = pb;
    cpb->flags = 0;
    cpb->label[0] = '\0';
    consecutiveDraws = 0;
    currentScale = 0;
    lastScale = 1;
    currentPortA = currentYSH = currentZSH = kShadowUnknown;
    setTuningDefaults();

    // Input and calibration.
    std::memset(medianX1, 0, sizeof medianX1);
    std::memset(medianY1, 0, sizeof medianY1);
    currentJoy1X = currentJoy1Y = currentJoy2X = currentJoy2Y = 0;
    internalJoy1X = internalJoy1Y = 0;
    currentButtonState = 0;
    internalButtonState = 0;
    ioDone = 0;
    currentCursorX = currentCursorY = 0;
    inCalibration = 0;
    calibrationStep = 0;
    selectionCalibrationMade = 0;
    selectedCalibrationMenu = 0;
    calibrationAwaitsRelease = false;

    // The VIA for drawing, and the first refresh period: writing T2CH starts timer 2.
    write(ViaDDRB, DdrbConsole);
    write(ViaDDRA, DdrAllOutputs);
    write(ViaACR, AcrRampOnT1);
    Vec_Rfrsh = kRefresh;
    write(ViaT2CL, static_cast<std::uint8_t>((Vec_Rfrsh >> 8) & 0xFF));
    write(ViaT2CH, static_cast<std::uint8_t>(Vec_Rfrsh & 0xFF));

    // Button 4 of controller 1 held at start-up opens the calibration screen.
    v_readButtons();
    if (currentButtonState & 0x08) {
        inCalibration = 1;
        calibrationAwaitsRelease = true;
        // From here on the program sees no buttons, also for the rest of this first frame.
        currentButtonState = 0;
    }

    knownBlob = nullptr;
    knownBlobSize = 0;
    knownName = "";
    return v_loadSettings("", nullptr, 0);
}

int v_init(void) { return v_init_(1); }

}  // extern "C"
