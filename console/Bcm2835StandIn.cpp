// The stand-in bcm2835 library: the calls of the Pi's peripheral library, reaching the
// emulated console's GPIO block and System Timer.
//
// The block pointers point at shadow arrays of the blocks' size, so that the program's
// pointer arithmetic (base + byte offset / 4) is valid and each access can be told apart
// by its word index. bcm2835_peri_read/bcm2835_peri_write and the pin calls hand every
// access to the console, in order; the shadow word keeps the last value that went
// through it.
#include <bcm2835.h>
#include <emuconsole.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "console/Console.h"

using quastron::console::Console;
using quastron::console::GpioBlock;
using quastron::console::SystemTimer;
using quastron::console::Tick;

volatile uint32_t *bcm2835_gpio = static_cast<volatile uint32_t *>(MAP_FAILED);
volatile uint32_t *bcm2835_st = static_cast<volatile uint32_t *>(MAP_FAILED);

namespace {

// The two blocks lie apart, as on the chip. Side by side (as a 32-bit build lays out two
// small arrays) a pointer one past the GPIO block would name a System Timer register, and
// the wild-access check below could not tell.
struct {
    std::array<volatile uint32_t, GpioBlock::kWords> gpio{};
    std::array<volatile uint32_t, 16> apart{};
    std::array<volatile uint32_t, SystemTimer::kWords> timer{};
} shadows;
auto &gpioShadow = shadows.gpio;
auto &timerShadow = shadows.timer;

enum class Block : std::uint8_t { Gpio, Timer };
struct Target {
    Block block;
    unsigned word;
};

[[gnu::always_inline]] inline bool within(volatile uint32_t *base, std::size_t words, volatile uint32_t *p) {
    // One unsigned difference tells both "not below the base" and "not beyond the block".
    const auto offset = reinterpret_cast<std::uintptr_t>(p) - reinterpret_cast<std::uintptr_t>(base);
    return offset < words * sizeof(uint32_t) && offset % sizeof(uint32_t) == 0 &&
           base != static_cast<volatile uint32_t *>(MAP_FAILED);
}

// The console every call reaches.
Console &console() { return Console::instance(); }

[[noreturn]] void wildAccess(const volatile void *p) {
    std::fprintf(stderr, "bcm2835 stand-in: access to %p, which is no mapped peripheral register\n",
                 const_cast<const void *>(p));
    std::abort();
}

// Which mapped register a pointer names. Anything else would be a wild access on a Pi
// (a fault, or some other process's memory): stop with a clear message instead.
[[gnu::always_inline]] inline Target target(volatile uint32_t *p) {
    if (within(bcm2835_gpio, gpioShadow.size(), p))
        return {Block::Gpio, static_cast<unsigned>(p - bcm2835_gpio)};
    if (within(bcm2835_st, timerShadow.size(), p)) return {Block::Timer, static_cast<unsigned>(p - bcm2835_st)};
    wildAccess(p);
}

// A pin call's register word; the block must be mapped and the pin on the chip (pointer
// arithmetic outside the block would be undefined on its own).
volatile uint32_t *gpioWord(unsigned word) {
    if (bcm2835_gpio == static_cast<volatile uint32_t *>(MAP_FAILED) || word >= GpioBlock::kWords)
        wildAccess(bcm2835_gpio);
    return bcm2835_gpio + word;
}

// A pin call's access to its register word, as bcm2835_peri_read/bcm2835_peri_write make it
// (the word is known to lie in the mapped block, so it is not looked up again).
uint32_t readGpio(unsigned word) {
    volatile uint32_t *p = gpioWord(word);
    const uint32_t value = console().gpioRead(word);
    *p = value;
    return value;
}

void writeGpio(unsigned word, uint32_t value) {
    volatile uint32_t *p = gpioWord(word);
    console().gpioWrite(word, value);
    *p = value;
}

void setBits(unsigned word, uint32_t bits, bool on) {
    const uint32_t value = readGpio(word);
    writeGpio(word, on ? value | bits : value & ~bits);
}

uint32_t pinBit(uint8_t pin) { return 1u << (pin % 32); }
unsigned bankWord(unsigned word0, uint8_t pin) { return word0 + pin / 32; }

}  // namespace

extern "C" {

int bcm2835_init(void) {
    std::printf("bcm2835_init()\r");
    const Console::Settings &settings = console().settings();
    if (!settings.initSucceeds) {
        bcm2835_gpio = static_cast<volatile uint32_t *>(MAP_FAILED);
        bcm2835_st = static_cast<volatile uint32_t *>(MAP_FAILED);
        std::fprintf(stderr, "bcm2835_init: the peripheral window could not be mapped\n");
        return 0;
    }
    bcm2835_gpio = gpioShadow.data();
    if (settings.systemTimerMapped) {
        bcm2835_st = timerShadow.data();
        std::printf("DEV: /dev/mem - opened as root\r");
        std::printf("DEV: bcm2835_st: %u\r\n", static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(bcm2835_st)));
    } else {
        bcm2835_st = static_cast<volatile uint32_t *>(MAP_FAILED);
    }
    return 1;
}

int bcm2835_close(void) {
    bcm2835_gpio = static_cast<volatile uint32_t *>(MAP_FAILED);
    bcm2835_st = static_cast<volatile uint32_t *>(MAP_FAILED);
    return 1;
}

uint32_t bcm2835_peri_read(volatile uint32_t *paddr) {
    const Target t = target(paddr);
    const uint32_t value = t.block == Block::Gpio ? console().gpioRead(t.word) : console().timerRead(t.word);
    *paddr = value;
    return value;
}

void bcm2835_peri_write(volatile uint32_t *paddr, uint32_t value) {
    const Target t = target(paddr);
    if (t.block == Block::Gpio)
        console().gpioWrite(t.word, value);
    else
        console().timerWrite(t.word, value);
    *paddr = value;
}

void bcm2835_gpio_set(uint8_t pin) { writeGpio(bankWord(GpioBlock::GPSET0, pin), pinBit(pin)); }
void bcm2835_gpio_clr(uint8_t pin) { writeGpio(bankWord(GpioBlock::GPCLR0, pin), pinBit(pin)); }

uint8_t bcm2835_gpio_lev(uint8_t pin) {
    return (readGpio(bankWord(GpioBlock::GPLEV0, pin)) & pinBit(pin)) ? HIGH : LOW;
}

uint8_t bcm2835_gpio_eds(uint8_t pin) {
    return (readGpio(bankWord(GpioBlock::GPEDS0, pin)) & pinBit(pin)) ? HIGH : LOW;
}

void bcm2835_gpio_set_eds(uint8_t pin) {
    writeGpio(bankWord(GpioBlock::GPEDS0, pin), pinBit(pin));
}

void bcm2835_gpio_ren(uint8_t pin) { setBits(bankWord(GpioBlock::GPREN0, pin), pinBit(pin), true); }
void bcm2835_gpio_clr_ren(uint8_t pin) { setBits(bankWord(GpioBlock::GPREN0, pin), pinBit(pin), false); }
void bcm2835_gpio_hen(uint8_t pin) { setBits(bankWord(GpioBlock::GPHEN0, pin), pinBit(pin), true); }
void bcm2835_gpio_clr_hen(uint8_t pin) { setBits(bankWord(GpioBlock::GPHEN0, pin), pinBit(pin), false); }

void bcm2835_gpio_set_pud(uint8_t pin, uint8_t pud) {
    // The chip's sequence: the control word, a wait, the clock pulse to the pin, a wait,
    // then both words back to 0.
    writeGpio(GpioBlock::GPPUD, pud);
    console().advance(console().settings().pullSettle);
    writeGpio(bankWord(GpioBlock::GPPUDCLK0, pin), pinBit(pin));
    console().advance(console().settings().pullSettle);
    writeGpio(GpioBlock::GPPUD, 0);
    writeGpio(bankWord(GpioBlock::GPPUDCLK0, pin), 0);
}

void emu_polling(int waiting) { console().programPolling(waiting != 0); }

// A pass of the Pi's delay loop takes 1/0.232 ns = 125/29 ns, 375/29 ticks; rounded to
// the nearest tick.
void emu_spin(uint32_t passes) {
    const Tick ticks = (static_cast<Tick>(passes) * 375 + 14) / 29;
    console().advance(ticks);
}

}  // extern "C"
