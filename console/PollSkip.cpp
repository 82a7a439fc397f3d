#include "console/PollSkip.h"

namespace quastron::console {

std::optional<PollSkip::Repeat> PollSkip::passBegins(const Here& here) {
    // The pass begun at the mark before ends here: its signature takes in its length.
    if (next_ > first_) {
        Mark& last = mark(next_ - 1);
        last.pass = mix(hash_ ^ mix(here.at - last.here.at));
    }
    const std::uint64_t i = next_++;
    std::uint64_t& onPhase = lastOnPhase_[here.at % kTicksPerCycle];
    Mark& now = mark(i);
    now = Mark{here, 0, onPhase};
    onPhase = i + 1;
    hash_ = kSeed;
    start_ = here.at;

    // A repeat ends on a pass that begins on the same phase of the VIA cycle as the repeat
    // before it began on: try the last few such passes.
    std::uint64_t before = now.samePhase;
    for (unsigned tries = 0; tries < kCandidates && before > first_; ++tries) {
        const std::uint64_t j = before - 1;
        const std::uint64_t passes = i - j;
        if (passes > kMaxPasses || j < first_ + passes) break;
        if (sameFrom(j - passes, j, i)) {
            const Mark& start = mark(j);
            return Repeat{here.at - start.here.at, here.viaAccesses - start.here.viaAccesses,
                          here.boardCycles - start.here.boardCycles};
        }
        before = mark(j).samePhase;
    }
    return std::nullopt;
}

// Whether the passes from mark j to mark i repeat those from mark `first` to mark j, with
// the pins in the same state at j and i and the VIA left to itself since `first`.
bool PollSkip::sameFrom(std::uint64_t first, std::uint64_t j, std::uint64_t i) {
    const Here& a = mark(first).here;
    const Here& b = mark(j).here;
    const Here& c = mark(i).here;
    if (c.lines != b.lines || b.lines != a.lines || c.unsettled != a.unsettled) return false;
    if (c.at - b.at != b.at - a.at || c.viaAccesses - b.viaAccesses != b.viaAccesses - a.viaAccesses ||
        c.boardCycles - b.boardCycles != b.boardCycles - a.boardCycles)
        return false;
    for (std::uint64_t k = 0; k < i - j; ++k)
        if (mark(first + k).pass != mark(j + k).pass) return false;
    return true;
}

}  // namespace quastron::console
