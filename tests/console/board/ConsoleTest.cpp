// The console as a whole: traces, power-up and reset, the clock's two modes, halting.
#include <chrono>
#include <map>
#include <memory>
#include <thread>

#include "BoardFixture.h"

namespace board_test {
namespace {

using quastron::console::SystemTimer;

TEST_F(BoardTest, TracesAreOffUntilEnabledAndEnablingClears) {
    write(Via6522::DDRB, 0xFF);
    EXPECT_TRUE(console.gpioTrace().empty());
    EXPECT_TRUE(console.viaTrace().empty());
    console.traceGpio(true);
    console.traceVia(true);
    const Tick at = console.now();
    write(Via6522::ORB, 0x12);
    ASSERT_FALSE(console.gpioTrace().empty());
    EXPECT_EQ(console.gpioTrace()[0], (Console::GpioAccess{GpioBlock::GPCLR0, 0xFFFFFFFF, true, at}));
    ASSERT_EQ(console.viaTrace().size(), 1u);
    console.traceVia(true);
    EXPECT_TRUE(console.viaTrace().empty());
    console.traceGpio(false);
    write(Via6522::ORB, 0x13);
    EXPECT_TRUE(console.gpioTrace().empty());
    EXPECT_EQ(console.viaTrace().size(), 1u);
}

TEST_F(BoardTest, ResetButtonClearsTheViaButNotThePi) {
    write(Via6522::DDRB, 0x9F);
    write(Via6522::ACR, 0x98);
    write(Via6522::IER, 0xA0);
    const auto gpio = console.gpio().state();
    const Tick before = console.now();
    console.resetButton();
    EXPECT_EQ(console.now(), before);
    EXPECT_EQ(console.via().state().ddrb, 0);
    EXPECT_EQ(console.via().state().acr, 0);
    EXPECT_EQ(console.via().state().ier, 0);
    EXPECT_EQ(console.gpio().state(), gpio);
}

TEST_F(BoardTest, PowerUpStartsTimeAndEveryChipAfresh) {
    const Console fresh;
    write(Via6522::DDRB, 0x9F);
    console.traceVia(true);
    write(Via6522::ORB, 1);
    console.powerUp();
    EXPECT_EQ(console.now(), 0u);
    EXPECT_EQ(console.via().state(), const_cast<Console&>(fresh).via().state());
    EXPECT_EQ(console.gpio().state(), const_cast<Console&>(fresh).gpio().state());
    EXPECT_EQ(console.board().state(), const_cast<Console&>(fresh).board().state());
    EXPECT_TRUE(console.viaTrace().empty());
}

TEST_F(BoardTest, AHaltTickStopsTheNextAccess) {
    Console::Settings settings;
    settings.haltAt = ticksOfCycles(10);
    console.configure(settings);
    // Reads with nothing due before the halt (which may go the console's short way) stop there too.
    console.gpioRead(GpioBlock::GPLEV0);
    console.timerRead(SystemTimer::CLO);
    console.advance(ticksOfCycles(10));
    EXPECT_THROW(console.gpioRead(GpioBlock::GPLEV0), Console::Halted);
    EXPECT_THROW(console.timerRead(SystemTimer::CLO), Console::Halted);
    EXPECT_THROW(console.advance(1), Console::Halted);
}

// Something reaching in to the VIA between the program's accesses (a test, or a demo that
// drives the chip itself): a timer started that way raises the interrupt line at the same
// tick with the console's shortcuts and without, and the program's next read sees it.
TEST(ConsoleShortcuts, ATimerStartedByReachingInToTheViaIsSeenByTheNextRead) {
    std::map<bool, Tick> seenAt;
    for (const bool fast : {true, false}) {
        const auto console = std::make_unique<Console>();
        Console::Settings settings;
        settings.fastPaths = fast;
        console->configure(settings);
        console->gpioRead(GpioBlock::GPLEV0);  // nothing due: the next reads may go the short way
        const Tick started = console->now();
        console->via().write(Via6522::IER, 0xA0, started);
        console->via().write(Via6522::T2CL, 100, started);
        console->via().write(Via6522::T2CH, 0, started);
        for (int reads = 0; reads < 10'000 && seenAt.count(fast) == 0; ++reads) {
            const Tick at = console->now();
            if (console->gpioRead(GpioBlock::GPLEV0) & bit(kIrq)) seenAt[fast] = at;
        }
        ASSERT_EQ(seenAt.count(fast), 1u) << "fast paths " << fast;
        EXPECT_GE(seenAt[fast], started + ticksOfCycles(100));
        EXPECT_LE(seenAt[fast], started + ticksOfCycles(103));
    }
    EXPECT_EQ(seenAt[true], seenAt[false]);
}

TEST(ConsoleRealTime, ConsoleTimeKeepsPaceWithTheHostClock) {
    using quastron::console::Clock;
    using quastron::console::kTicksPerNs;
    Console console;
    Console::Settings settings;
    settings.time = Console::Settings::TimeMode::RealTime;
    const auto host0 = std::chrono::steady_clock::now();
    const auto hostTicks = [&] {
        return static_cast<Tick>(
                   std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - host0)
                       .count()) *
               kTicksPerNs;
    };
    console.configure(settings);
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    // No cycle in flight: a host that was away is caught up with within a few accesses (the
    // clock looks at the host's once every 16).
    for (int access = 0; access < 16; ++access) console.gpioRead(GpioBlock::GPLEV0);
    EXPECT_GE(console.now(), 3'000'000 * kTicksPerNs);
    // A long delay runs ahead of the host by no more than the lead: the host waits the rest.
    const Tick delay = 60'000'000 * kTicksPerNs;
    const Tick start = console.now();
    console.advance(delay);
    EXPECT_GE(console.now(), start + delay);
    EXPECT_GE(hostTicks() + Clock::kLead, console.now()) << "the host did not keep pace";
    EXPECT_GE(hostTicks(), start + delay - Clock::kLead - 5'000'000 * kTicksPerNs);
}

TEST(ConsoleRealTime, ABusCycleCompletesEvenIfTheHostStallsBeforeArming) {
    // In real time a stall between raising the request and arming the edge detect must
    // not let the board finish unseen.
    Console console;
    Console::Settings settings;
    settings.time = Console::Settings::TimeMode::RealTime;
    console.configure(settings);
    console.gpioWrite(GpioBlock::GPFSEL1, 0x9264249);
    console.gpioWrite(GpioBlock::GPFSEL2, 0x8249);
    console.gpioWrite(GpioBlock::GPSET0, (0x30u | Via6522::ORA) << 7 | bit(kRequest));
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    console.gpioWrite(GpioBlock::GPREN0, bit(kHandshake));
    console.gpioWrite(GpioBlock::GPEDS0, bit(kHandshake));
    std::uint32_t events = 0;
    for (int look = 0; look < 100000 && !(events & bit(kHandshake)); ++look)
        events = console.gpioRead(GpioBlock::GPEDS0);
    EXPECT_NE(events & bit(kHandshake), 0u);
    EXPECT_EQ(console.board().state().completed, 1u);
}

}  // namespace
}  // namespace board_test
