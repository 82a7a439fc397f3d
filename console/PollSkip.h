// The program waiting on the console by polling, skipped over.
//
// Every wait of the program on the console is a busy poll: the handshake's event flag until a
// bus cycle ends, the VIA's interrupt flags (a pass of one or more register reads over the
// bus) until a timer runs out. Each pass costs the host a few thousand instructions for a few
// microseconds of console time (in virtual time, and at the host's pace, where console time
// runs ahead of the host's clock), and a refresh spends most of its 20 ms in such waits.
// While nothing is due, a pass changes nothing: the same accesses see the same values, and
// the console's chips only run on in time. So once the program has made the same
// pass twice over, from the same state of its pins and on the same phase of the VIA's clock,
// the console lets the whole passes before the next event go by at once: the clock moves on
// by their length and the VIA accesses they would have made are counted. The program then
// polls on at the very tick its next pass would have begun and sees everything exactly as if
// it had made them all; every segment, snapshot, summary and sound sample comes out the same.
//
// A pass runs from one bus request to the next. Its signature mixes every access of the
// program (kind, register word, value, and its tick from the pass's start) with the pass's
// length; two passes are the same when their signatures are. Passes whose bus cycles change
// the VIA (a write, or a read that clears a flag or starts the shift register) and stretches
// where the VIA did something of its own never count as repeats: only a pure wait is skipped.
//
// The same holds within one bus cycle: a program that reads the same GPIO word again and
// again while the board runs its cycle reads the same value until the board's next step, and
// the reads in between are skipped the same way (RepeatedRead).
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "console/Time.h"

namespace quastron::console {

class PollSkip {
public:
    // The longest repeat looked for, in passes: the phase of the VIA's clock a pass starts on
    // can take several passes to come round again.
    static constexpr unsigned kMaxPasses = 96;

    // What the console knows at a pass's first access.
    struct Here {
        Tick at = 0;                   // the tick of the bus request that starts it
        std::uint64_t lines = 0;       // a digest of the GPIO block's state then
        std::uint64_t viaAccesses = 0; // VIA bus accesses so far
        std::uint64_t boardCycles = 0; // bus cycles the board completed so far
        std::uint64_t unsettled = 0;   // changes of the VIA's own so far (see Console)
    };
    // A repeat found: the last `passes` passes are the same as the ones before them.
    struct Repeat {
        Tick length = 0;                // console time of those passes together
        std::uint64_t viaAccesses = 0;  // the VIA accesses they make
        std::uint64_t boardCycles = 0;  // and the board's bus cycles
    };

    // Forget everything (power-up, a reset, after a skip, tracing switched on).
    void restart() {
        first_ = next_;
        hash_ = kSeed;
    }

    // One access of the program at tick `at` (its kind, word and value in `key`).
    void note(std::uint64_t key, Tick at) {
        hash_ = (hash_ ^ key) * kOdd;
        hash_ = (hash_ ^ (at - start_)) * kOdd;
    }

    // A bus request from an idle board: the pass being noted ends and a new one begins. A
    // repeat is returned when the passes just made are the same as those before them and the
    // new pass starts as the last repeat did.
    std::optional<Repeat> passBegins(const Here& here);

    // A 64-bit mix (a multiply-xorshift finaliser).
    static constexpr std::uint64_t mix(std::uint64_t x) {
        x ^= x >> 31;
        x *= 0x7fb5d329728ea185ull;
        x ^= x >> 27;
        x *= 0x81dadef4bc2dd44dull;
        x ^= x >> 33;
        return x;
    }

private:
    static constexpr std::uint64_t kSeed = 0x9e3779b97f4a7c15ull;
    static constexpr std::uint64_t kOdd = 0xff51afd7ed558ccdull;
    static constexpr unsigned kMarks = 256;  // at least 2 * kMaxPasses + 1, a power of two
    static_assert(kMarks >= 2 * kMaxPasses + 1 && (kMarks & (kMarks - 1)) == 0);
    // Earlier passes on the same phase tried as the start of a repeat.
    static constexpr unsigned kCandidates = 4;

    struct Mark {
        Here here;
        std::uint64_t pass = 0;         // the signature of the pass this mark began (set at the next)
        std::uint64_t samePhase = 0;    // the mark before on the same phase of the VIA cycle, plus one
    };
    Mark& mark(std::uint64_t index) { return marks_[index % kMarks]; }
    bool sameFrom(std::uint64_t first, std::uint64_t j, std::uint64_t i);

    std::array<Mark, kMarks> marks_{};
    // The last mark begun on each phase of the VIA cycle, plus one (0: none yet). Marks are
    // numbered on across restarts; those before `first_` no longer count.
    std::array<std::uint64_t, kTicksPerCycle> lastOnPhase_{};
    std::uint64_t next_ = 0;   // the next mark's number
    std::uint64_t first_ = 0;  // the first mark since the restart
    std::uint64_t hash_ = kSeed;
    Tick start_ = 0;
};

// The same GPIO word read again and again with the same value.
class RepeatedRead {
public:
    static constexpr unsigned kBefore = 2;  // reads before the skipping starts
    void forget() { repeats_ = 0; word_ = kNone; }
    // Whether this read repeats the ones right before it often enough to skip on.
    bool repeats(unsigned word, std::uint32_t value) {
        if (word == word_ && value == value_) return ++repeats_ >= kBefore;
        word_ = word;
        value_ = value;
        repeats_ = 0;
        return false;
    }

private:
    static constexpr unsigned kNone = ~0u;
    unsigned word_ = kNone;
    std::uint32_t value_ = 0;
    unsigned repeats_ = 0;
};

}  // namespace quastron::console
