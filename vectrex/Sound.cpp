// The AY-3-8912 sound chip: its data bus hangs on VIA port A, BC1 and BDIR on PB3 and PB4.
// Registers are written directly, through a shadow that skips unchanged values, or through a
// double buffer flushed once per frame; on top sit a player for register-dump music, one for
// three channels of frame-by-frame effects, and the playing of 8-bit samples on the DAC.
#include <cstring>

#include "ServicesBus.h"

extern "C" {
int32_t psgShadow[V_PSG_REGISTERS] = {};
int32_t psgDoubleBuffer[V_PSG_REGISTERS] = {};
const uint8_t* ymBuffer = nullptr;
uint16_t ymLength = 0;
uint16_t ymPos = 0;
int ymloop = 1;
const uint8_t* sfx_pointer_1 = nullptr;
const uint8_t* sfx_pointer_2 = nullptr;
const uint8_t* sfx_pointer_3 = nullptr;
const uint8_t* sfx_pointer_1_org = nullptr;
const uint8_t* sfx_pointer_2_org = nullptr;
const uint8_t* sfx_pointer_3_org = nullptr;
int sfx_status_1 = 0;
int sfx_status_2 = 0;
int sfx_status_3 = 0;
int sfxAtRecal = 0;
}

namespace vectrex::services {

void psgWrite(std::uint8_t reg, std::uint8_t value) {
    write(engine::ViaORA, reg);
    write(engine::ViaORB, OrbPsgLatch);
    write(engine::ViaORB, OrbPsgIdle);
    write(engine::ViaORA, value);
    write(engine::ViaORB, OrbPsgWrite);
    write(engine::ViaORB, OrbPsgIdle);
    currentPortA = engine::kShadowUnknown;
}

}  // namespace vectrex::services

namespace {

using namespace vectrex::engine;
using namespace vectrex::services;

// The chip's registers.
enum PsgRegister : std::uint8_t {
    PsgToneA = 0,       // low, high; B at 2, C at 4
    PsgNoise = 6,
    PsgMixer = 7,       // a set bit switches a source off
    PsgAmplitudeA = 8,  // B at 9, C at 10
    PsgFlushedCount = 15,  // registers 0-14 are flushed; 15 (the second I/O port) is never written
};

constexpr std::uint8_t kMixerAllOff = 0x3F;
constexpr int kYmFrameBytes = 14;

// Effect data: a control byte per frame, then its optional tone and noise bytes.
enum SfxControl : std::uint8_t {
    SfxAmplitude = 0x0F,
    SfxToneOff = 0x10,
    SfxTonePeriod = 0x20,
    SfxNoisePeriod = 0x40,
    SfxNoiseOff = 0x80,
};
constexpr std::uint8_t kSfxEnd0 = 0xD0;
constexpr std::uint8_t kSfxEnd1 = 0x20;

// A register number indexes the 16-entry tables; the chip decodes only the low four bits.
constexpr std::uint8_t slot(std::uint8_t reg) { return reg & 0x0F; }

struct SfxChannel {
    const uint8_t*& pointer;
    const uint8_t*& start;
    int& status;
    std::uint8_t channel;
};

SfxChannel sfxChannel(int channel) {
    switch (channel) {
        case 0: return {sfx_pointer_1, sfx_pointer_1_org, sfx_status_1, 0};
        case 1: return {sfx_pointer_2, sfx_pointer_2_org, sfx_status_2, 1};
        default: return {sfx_pointer_3, sfx_pointer_3_org, sfx_status_3, 2};
    }
}

std::uint8_t toneBit(std::uint8_t channel) { return static_cast<std::uint8_t>(1u << channel); }
std::uint8_t noiseBit(std::uint8_t channel) { return static_cast<std::uint8_t>(8u << channel); }

enum SfxStatus : int { SfxFree = 0, SfxOnce = 1, SfxRepeat = 2 };

int playSfxFrame(SfxChannel c) {
    if (c.status == SfxFree) return 0;
    std::uint8_t f = *c.pointer++;
    if (f == kSfxEnd0 && *c.pointer == kSfxEnd1) {
        if (c.status != SfxRepeat) {
            c.status = SfxFree;
            c.start = nullptr;
            return 0;
        }
        c.pointer = c.start;
        f = *c.pointer++;
    }
    if (f & SfxTonePeriod) {
        psgDoubleBuffer[PsgToneA + 2 * c.channel] = *c.pointer++;
        psgDoubleBuffer[PsgToneA + 2 * c.channel + 1] = *c.pointer++;
    }
    if (f & SfxNoisePeriod) psgDoubleBuffer[PsgNoise] = *c.pointer++;
    psgDoubleBuffer[PsgAmplitudeA + c.channel] = f & SfxAmplitude;
    auto mixer = static_cast<std::uint8_t>(psgDoubleBuffer[PsgMixer] & 0xFF);
    mixer = static_cast<std::uint8_t>(mixer & ~(toneBit(c.channel) | noiseBit(c.channel)));
    if (f & SfxToneOff) mixer |= toneBit(c.channel);
    if (f & SfxNoiseOff) mixer |= noiseBit(c.channel);
    psgDoubleBuffer[PsgMixer] = mixer;
    return 1;
}

constexpr int kSampleSettle = 4;
constexpr unsigned kMicrosPerSecond = 1000000;

}  // namespace

extern "C" {

void v_writePSG(uint8_t reg, uint8_t value) { psgWrite(reg, value); }

uint8_t v_readPSG(uint8_t reg) { return psgRead(reg, 0); }

void v_writePSG_buffered(uint8_t reg, uint8_t value) {
    if (psgShadow[slot(reg)] == value) return;
    psgShadow[slot(reg)] = value;
    psgWrite(reg, value);
}

uint8_t v_readPSG_buffered(uint8_t reg) { return static_cast<uint8_t>(psgShadow[slot(reg)] & 0xFF); }

void v_writePSG_double_buffered(uint8_t reg, uint8_t value) { psgDoubleBuffer[slot(reg)] = value; }

uint8_t v_readPSG_double_buffered(uint8_t reg) { return static_cast<uint8_t>(psgDoubleBuffer[slot(reg)] & 0xFF); }

void v_PSG_writeDoubleBuffer(void) {
    for (std::uint8_t reg = 0; reg < PsgFlushedCount; ++reg) {
        const auto value = static_cast<std::uint8_t>(psgDoubleBuffer[reg] & 0xFF);
        if (psgShadow[reg] == value) continue;
        psgShadow[reg] = value;
        psgWrite(reg, value);
    }
    currentPortA = kShadowUnknown;
}

void v_doSound(void) { v_PSG_writeDoubleBuffer(); }

void v_noSound(void) {
    v_writePSG_buffered(PsgAmplitudeA, 0);
    v_writePSG_buffered(PsgAmplitudeA + 1, 0);
    v_writePSG_buffered(PsgAmplitudeA + 2, 0);
    // Every tone and noise source off.
    v_writePSG_buffered(PsgMixer, kMixerAllOff);
}

void v_initSound(void) {
    std::memset(psgShadow, 0, sizeof psgShadow);
    std::memset(psgDoubleBuffer, 0, sizeof psgDoubleBuffer);
    sfx_status_1 = sfx_status_2 = sfx_status_3 = 0;
    sfx_pointer_1 = sfx_pointer_2 = sfx_pointer_3 = nullptr;
    sfx_pointer_1_org = sfx_pointer_2_org = sfx_pointer_3_org = nullptr;
    ymLength = 0;
    ymBuffer = nullptr;
    ymloop = 1;
    sfxAtRecal = 0;
    v_noSound();
}

void v_initYM(const uint8_t* buffer, uint16_t frames, int loop) {
    ymPos = 0;
    ymBuffer = buffer;
    ymloop = loop;
    ymLength = frames;
}

int v_playYM(void) {
    if (ymBuffer == nullptr || ymLength == 0) return 0;
    std::size_t frame;
    if (ymPos < ymLength) {
        frame = ymPos++;
    } else if (ymloop == 1) {
        frame = 0;
        ymPos = 1;
    } else {
        return 0;
    }
    const uint8_t* bytes = ymBuffer + kYmFrameBytes * frame;
    for (int reg = 0; reg < kYmFrameBytes; ++reg) psgDoubleBuffer[reg] = bytes[reg];
    return 1;
}

const uint8_t* v_playSFXCont(const uint8_t* data, int channel, int loop) {
    if (channel < 0 || channel > 2) return data;
    SfxChannel c = sfxChannel(channel);
    if (c.start == data) return data;
    c.start = data;
    c.pointer = data;
    c.status = data == nullptr ? SfxFree : (loop ? SfxRepeat : SfxOnce);
    return data;
}

void v_playSFXStop(const uint8_t* data, int channel) {
    if (channel < 0 || channel > 2) return;
    SfxChannel c = sfxChannel(channel);
    if (c.start != data) return;
    c.start = nullptr;
    psgDoubleBuffer[PsgAmplitudeA + c.channel] = 0;
    psgDoubleBuffer[PsgMixer] = (psgDoubleBuffer[PsgMixer] & 0xFF) | toneBit(c.channel) | noiseBit(c.channel);
    c.status = SfxFree;
}

int play_sfx1(void) { return playSfxFrame(sfxChannel(0)); }
int play_sfx2(void) { return playSfxFrame(sfxChannel(1)); }
int play_sfx3(void) { return playSfxFrame(sfxChannel(2)); }

void v_playAllSFX(void) {
    play_sfx1();
    play_sfx2();
    play_sfx3();
}

void v_setSFXAtRecal(int on) { sfxAtRecal = on != 0 ? 1 : 0; }

void v_playDirectSampleAll(const uint8_t* samples, int count, int rate) {
    if (samples == nullptr || count <= 0 || rate <= 0) return;
    const unsigned period = kMicrosPerSecond / static_cast<unsigned>(rate);
    write(ViaORA, 0);
    v_delayCycles(kSampleSettle);
    write(ViaORB, OrbSoundMuxOn);
    v_delayCycles(kSampleSettle);
    for (int i = 0; i < count; ++i) {
        write(ViaORA, samples[i]);
        const unsigned t0 = v_micros();
        if (errdone) {
            // No System Timer: the spin delay stands in for it, so the sample still plays
            // at about its rate instead of waiting for ever on a timer that reads 0.
            delayNano(period * 1000u);
            continue;
        }
        while (v_micros() - t0 < period) {
        }
    }
    write(ViaORB, OrbMuxOff);
    v_delayCycles(kSampleSettle);
    currentPortA = kShadowUnknown;
}

}  // extern "C"
