// The VIA bus link over the Pi's GPIO pins.
//
// A cycle: the direction, address, selects and data go onto the pins as whole-register
// writes of GPFSEL1/2, GPSET0 and GPCLR0; then the request line is raised and the board
// answers on the handshake line (pin 24): low while the console's bus cycle runs, rising
// when it is done. The program arms rising-edge detect on pin 24 right after raising the
// request and polls the event flag; the board's cycle lasts longer than that arming.
// Only the handshake, request and read/write lines are handled one pin at a time.
#include "viabus/viabus.h"

#include <bcm2835.h>

#include <cstdint>

namespace {

// The bus's pins (BCM numbering). A0-A3 are 7-10, the selects 11 and 12, D0-D7 16-23:
// they only ever move as parts of the whole-register words below.
enum Pin : std::uint8_t {
    RequestDeferred = 6,  // request for a cycle run on the next VIA interrupt
    ReadWrite = 13,       // high read (and at rest), low write
    Handshake = 24,       // from the board: low while a cycle runs
    Request = 25,         // request for an ordinary cycle
    Irq = 26,             // from the board: the VIA's interrupt line, high while active
    Presence = 27,        // from the board: low when it is plugged in
};

// GPIO register words, by index from the block's base.
enum Word : unsigned {
    FSel0 = BCM2835_GPFSEL0 / 4,
    FSel1 = BCM2835_GPFSEL1 / 4,
    FSel2 = BCM2835_GPFSEL2 / 4,
    Set0 = BCM2835_GPSET0 / 4,
    Clr0 = BCM2835_GPCLR0 / 4,
    Lev0 = BCM2835_GPLEV0 / 4,
};

// Function-select words: three bits a pin, 000 input, 001 output, 100 alternate
// function 0, 010 alternate function 5 (pins 14 and 15).
struct PinFunctions {
    std::uint32_t fsel1;
    std::uint32_t fsel2;
};
constexpr std::uint32_t kInitFsel0 = 0x9240000;  // 6-9 output
constexpr PinFunctions kInitFunctions{0x12249, 0x8000};   // 10-13 output, 14-15 alt 5; 25 output
constexpr PinFunctions kReadFunctions{0x24249, 0x8000};   // 10-13 output, 16-19 input; 25 output
constexpr PinFunctions kWriteFunctions{0x9264249, 0x8249};  // 10-13, 16-19, 20-23, 25 output

constexpr std::uint32_t kAllLow = 0xFFFFFFFFu;         // GPCLR0: every output low
constexpr std::uint32_t kAllLowButRead = 0xFFFFDFFFu;  // GPCLR0: every output low but pin 13

// Address decoding.
enum AddressBits : std::uint16_t {
    AddrRegister = 0x000F,
    AddrRefused = 0x2800,  // bits 13 and 11: nothing the board reaches
    AddrSelectA = 0x1000,
    AddrSelectB = 0xC000,  // both bits
};
enum SelectLines : std::uint32_t { SelectA = 0x10, SelectB = 0x20 };
constexpr unsigned kAddressShift = 7;  // A0 on pin 7
constexpr unsigned kDataShift = 16;    // D0 on pin 16

// The VIA registers the bus itself uses.
enum ViaAddress : std::uint16_t {
    ViaORB = 0xD000,
    ViaORA = 0xD001,
    ViaDDRB = 0xD002,
    ViaDDRA = 0xD003,
    ViaT1CL = 0xD004,
    ViaT2CL = 0xD008,
    ViaT2CH = 0xD009,
    ViaACR = 0xD00B,
    ViaIFR = 0xD00D,
    ViaIER = 0xD00E,
};

// Port B's sound-chip lines: BC1 (PB3), BDIR (PB4), with PB0 (multiplexer off) kept high.
enum SoundBus : std::uint8_t {
    SoundInactive = 0x01,
    SoundWrite = 0x11,
    SoundLatchAddress = 0x19,
};
constexpr std::uint8_t kAnyInterrupt = 7;

// The cycle a _begin left open for its _end.
enum class Open : std::uint8_t { None, Read, Write };
Open openCycle = Open::None;

volatile uint32_t *word(Word w) { return bcm2835_gpio + w; }
void put(Word w, std::uint32_t value) { bcm2835_peri_write(word(w), value); }

// The address and select part of the GPSET0 word, or 0 for a refused address.
std::uint32_t addressWord(std::uint16_t address) {
    if (address & AddrRefused) return 0;
    std::uint32_t select = 0;
    if (address & AddrSelectA) select |= SelectA;
    if ((address & AddrSelectB) == AddrSelectB) select |= SelectB;
    if (select == 0) return 0;
    return (select | (address & AddrRegister)) << kAddressShift;
}

void awaitHandshakeEvent() {
    while (!bcm2835_gpio_eds(Handshake)) {
    }
}

int readBegin(std::uint16_t address, std::uint8_t requestPin) {
    const std::uint32_t addressBits = addressWord(address);
    if (addressBits == 0) return 0;
    put(Clr0, kAllLow);
    put(FSel1, kReadFunctions.fsel1);
    put(FSel2, kReadFunctions.fsel2);
    bcm2835_gpio_set(ReadWrite);
    put(Set0, addressBits);
    // The board must be ready (handshake high) before a read is requested.
    bcm2835_gpio_hen(Handshake);
    bcm2835_gpio_set_eds(Handshake);
    awaitHandshakeEvent();
    bcm2835_gpio_clr_hen(Handshake);
    bcm2835_gpio_set(requestPin);
    bcm2835_gpio_ren(Handshake);
    bcm2835_gpio_set_eds(Handshake);
    openCycle = Open::Read;
    return 1;
}

int writeBegin(std::uint16_t address, std::uint8_t data, std::uint8_t requestPin) {
    const std::uint32_t addressBits = addressWord(address);
    if (addressBits == 0) return 0;
    put(Clr0, kAllLow);  // pin 13 low: write
    put(FSel1, kWriteFunctions.fsel1);
    put(FSel2, kWriteFunctions.fsel2);
    put(Set0, (static_cast<std::uint32_t>(data) << kDataShift) | addressBits);
    bcm2835_gpio_set(requestPin);
    bcm2835_gpio_ren(Handshake);
    bcm2835_gpio_set_eds(Handshake);
    openCycle = Open::Write;
    return 1;
}

// One look at the interrupt line's event flag, clearing it.
bool lookAtIrq() {
    const bool seen = bcm2835_gpio_eds(Irq);
    bcm2835_gpio_set_eds(Irq);
    return seen;
}

}  // namespace

extern "C" {

int vectrexinit(unsigned char mode) {
    if (!bcm2835_init()) return 0;
    put(FSel0, kInitFsel0);
    put(FSel1, kInitFunctions.fsel1);
    put(FSel2, kInitFunctions.fsel2);
    put(Clr0, kAllLowButRead);
    bcm2835_gpio_set_pud(Presence, BCM2835_GPIO_PUD_UP);
    bcm2835_gpio_set_pud(Handshake, BCM2835_GPIO_PUD_OFF);
    bcm2835_gpio_set(ReadWrite);
    openCycle = Open::None;
    if (bcm2835_gpio_lev(Presence)) return -1;
    if (mode != 1) return 1;

    vectrexwrite(ViaDDRB, 0x9F);  // PB5 (comparator) and PB6 inputs
    vectrexwrite(ViaDDRA, 0xFF);
    vectrexwrite(ViaACR, 0x98);   // timer 1 on PB7, shift out under the system clock
    vectrexwrite(ViaT1CL, 0x7F);
    vectrexwrite(ViaT2CL, 0x30);
    vectrexwrite(ViaT2CH, 0x75);  // the refresh timer starts: 0x7530 = 30000 cycles

    // Sound chip registers 14 down to 1 to 0 (register 0 is left alone).
    for (std::uint8_t reg = 14; reg >= 1; --reg) {
        vectrexwrite(ViaORA, reg);
        vectrexwrite(ViaORB, SoundLatchAddress);
        vectrexwrite(ViaORB, SoundInactive);
        vectrexwrite(ViaORA, 0);
        vectrexwrite(ViaORB, SoundWrite);
        vectrexwrite(ViaORB, SoundInactive);
    }
    return 1;
}

int vectrexclose(void) {
    openCycle = Open::None;
    return bcm2835_close();
}

int vectrexread_begin(uint16_t address) { return readBegin(address, Request); }
int vectrexread_begin_on_irq(uint16_t address) { return readBegin(address, RequestDeferred); }

unsigned char vectrexread_end(void) {
    // Without an open read there is no handshake to wait for (the address was refused).
    if (openCycle != Open::Read) return 0;
    openCycle = Open::None;
    awaitHandshakeEvent();
    bcm2835_gpio_clr_ren(Handshake);
    const std::uint32_t levels = bcm2835_peri_read(word(Lev0));
    put(Clr0, kAllLowButRead);
    return static_cast<unsigned char>(levels >> kDataShift);
}

unsigned char vectrexread(uint16_t address) {
    if (!vectrexread_begin(address)) return 0;
    return vectrexread_end();
}

unsigned char vectrexread_on_irq(uint16_t address) {
    if (!vectrexread_begin_on_irq(address)) return 0;
    return vectrexread_end();
}

int vectrexwrite_begin(uint16_t address, uint8_t data) { return writeBegin(address, data, Request); }
int vectrexwrite_begin_on_irq(uint16_t address, uint8_t data) { return writeBegin(address, data, RequestDeferred); }

int vectrexwrite_end(int wait) {
    if (openCycle != Open::Write) return 0;
    openCycle = Open::None;
    bool done = true;
    if (wait) {
        awaitHandshakeEvent();
        bcm2835_gpio_clr_ren(Handshake);
    } else {
        done = bcm2835_gpio_eds(Handshake);
    }
    put(Clr0, kAllLow);
    bcm2835_gpio_set(ReadWrite);
    return done ? 1 : 0;
}

void vectrexwrite(uint16_t address, uint8_t data) {
    if (vectrexwrite_begin(address, data)) vectrexwrite_end(1);
}

void vectrexwrite_on_irq(uint16_t address, uint8_t data) {
    if (vectrexwrite_begin_on_irq(address, data)) vectrexwrite_end(1);
}

void vectrexinterrupt_begin(void) {
    bcm2835_gpio_hen(Irq);
    bcm2835_gpio_set_eds(Irq);
}

int vectrexinterrupt_end(uint8_t bit, int wait) {
    if (!wait) return lookAtIrq() ? 1 : 0;
    // 7 (and anything above, which names no flag) waits for any interrupt.
    const bool any = bit >= kAnyInterrupt;
    const std::uint8_t awaited = any ? 0 : static_cast<std::uint8_t>(1u << bit);
    const std::uint8_t enabled = any ? 0 : vectrexread(ViaIER);
    for (;;) {
        if (!any) vectrexwrite(ViaIFR, static_cast<std::uint8_t>(enabled & ~awaited));
        while (!lookAtIrq()) {
        }
        bcm2835_gpio_clr_ren(Handshake);
        if (any || (vectrexread(ViaIFR) & awaited)) break;
    }
    bcm2835_gpio_clr_hen(Irq);
    return 1;
}

void vectrexinterrupt(uint8_t bit) {
    vectrexinterrupt_begin();
    vectrexinterrupt_end(bit, 1);
}

}  // extern "C"
