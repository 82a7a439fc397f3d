/*
 * Turns a text script of timed controller events into a list in time order and replays that list
 * into a PadState. parseInputScript reads one event a line, checks its words with timeOf and
 * intOf, and gives up at the first bad line with a message; lines that are legal but doubtful only
 * add warnings. InputPlayer walks its events with a cursor that only moves forward, so it depends
 * on their order, and a call with an earlier time than the last changes nothing.
 */
#include "play/InputScript.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <sstream>

namespace quastron::play {

namespace {

// The words are views into the line, so they are valid only as long as the script's text is. A
// carriage return counts as a blank, which lets scripts with CRLF line ends read the same.
std::vector<std::string_view> wordsOf(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) {
            ++i;
        }
        std::size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r') {
            ++j;
        }
        // False only when the line ends in blanks or is empty, where no word is left to take.
        if (j > i) {
            words.push_back(line.substr(i, j - i));
        }
        i = j;
    }
    return words;
}

// "1.5s", "250ms" -> microseconds.
std::optional<std::uint64_t> timeOf(std::string_view word) {
    double scale;
    std::string_view number;
    // Tested before the plain "s", because "250ms" ends in "s" too and would leave "250m", which
    // is not a number.
    if (word.size() > 2 && word.substr(word.size() - 2) == "ms") {
        scale = 1e3;
        number = word.substr(0, word.size() - 2);
    } else if (word.size() > 1 && word.back() == 's') {
        scale = 1e6;
        number = word.substr(0, word.size() - 1);
    } else {
        return std::nullopt;
    }
    double value = 0.0;
    const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
    // The number must fill the whole word, so "1.5xs" is refused. Writing !(value >= 0.0) also
    // refuses NaN, which from_chars can return, and the upper limit keeps the product small enough
    // for 64 bits: 1e9 s is 1e15 microseconds.
    if (ec != std::errc{} || end != number.data() + number.size() || !(value >= 0.0) || value > 1e9) {
        return std::nullopt;
    }
    // Rounded, because a decimal fraction may have no exact double and its product can land just
    // under the whole number.
    return static_cast<std::uint64_t>(std::llround(value * scale));
}

// A minus sign is accepted but a plus sign is not, and a number too large for int is refused
// instead of wrapping.
std::optional<int> intOf(std::string_view word, int lo, int hi) {
    int value = 0;
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (ec != std::errc{} || end != word.data() + word.size() || value < lo || value > hi) {
        return std::nullopt;
    }
    return value;
}

constexpr std::uint64_t kDefaultTapMicros = 100000;

// "1.5 s" or "250 ms", as a script would say it.
std::string timeText(std::uint64_t micros) {
    char text[32];
    // Whole seconds come first, so 0 reads "0 s". 250000 gives "250 ms" and 1500000 gives "1.5 s";
    // %g keeps six significant digits, so finer times are rounded in the message.
    if (micros % 1000000 == 0) {
        std::snprintf(text, sizeof text, "%llu s", static_cast<unsigned long long>(micros / 1000000));
    } else if (micros < 1000000) {
        std::snprintf(text, sizeof text, "%g ms", static_cast<double>(micros) / 1e3);
    } else {
        std::snprintf(text, sizeof text, "%g s", static_cast<double>(micros) / 1e6);
    }
    return text;
}

}  // namespace

std::optional<std::vector<InputEvent>> parseInputScript(std::string_view text, std::string& error,
                                                        std::vector<std::string>* warnings, std::uint64_t endMicros) {
    std::vector<InputEvent> events;
    int lineNumber = 0;
    int previousLine = 0;  // the last line with an event, and its time
    std::uint64_t previousAt = 0;
    int firstUnreached = 0;  // the first line a run that ends at endMicros does not reach
    int unreachedLines = 0;
    std::uint64_t firstUnreachedAt = 0;
    auto warn = [&](const std::string& what) {
        if (warnings != nullptr) {
            warnings->push_back("line " + std::to_string(lineNumber) + ": " + what);
        }
    };
    while (!text.empty()) {
        ++lineNumber;
        const std::size_t eol = text.find('\n');
        // Without a newline eol is npos and substr takes all that is left, so the last line needs
        // no line end.
        std::string_view line = text.substr(0, eol);
        text = eol == std::string_view::npos ? std::string_view{} : text.substr(eol + 1);
        if (const std::size_t hash = line.find('#'); hash != std::string_view::npos) {
            line = line.substr(0, hash);
        }
        const std::vector<std::string_view> w = wordsOf(line);
        if (w.empty()) {
            continue;
        }
        // Fills error and returns nullopt, so a check can end the parse in one statement. On
        // success error is left as the caller passed it.
        auto fail = [&](const std::string& why) {
            std::ostringstream s;
            s << "line " << lineNumber << ": " << why;
            error = s.str();
            return std::nullopt;
        };
        const std::optional<std::uint64_t> at = timeOf(w[0]);
        if (!at) {
            return fail("a time such as 1.5s or 250ms must come first, not '" + std::string(w[0]) + "'");
        }
        if (w.size() < 2) {
            return fail("an event must follow the time");
        }
        // The comparison is with the event line just before, not with the latest time so far: for
        // 1s, 3s, 2s, 2.5s only the 2s line warns.
        if (previousLine > 0 && *at < previousAt) {
            warn("the event at " + timeText(*at) + " comes before line " + std::to_string(previousLine) + "'s at " +
                 timeText(previousAt) + "; events are played in time order");
        }
        // Counts each such line but remembers only the first. An event exactly at endMicros counts
        // as not reached, and a tap is judged by its press alone.
        if (*at >= endMicros && unreachedLines++ == 0) {
            firstUnreached = lineNumber;
            firstUnreachedAt = *at;
        }
        previousLine = lineNumber;
        previousAt = *at;
        const std::string_view what = w[1];
        InputEvent e;
        e.atMicros = *at;
        if (what == "press" || what == "release" || what == "tap") {
            // The count includes the time and the event's name, so a tap's optional duration is
            // the fifth word.
            if (w.size() < 4 || w.size() > (what == "tap" ? 5u : 4u)) {
                return fail(std::string(what) + " takes a controller (1-2) and a button (1-4)" +
                            (what == "tap" ? " and optionally a duration" : ""));
            }
            const auto pad = intOf(w[2], 1, 2);
            const auto button = intOf(w[3], 1, 4);
            if (!pad || !button) {
                return fail("controller must be 1 or 2 and button 1 to 4");
            }
            // Scripts count from 1, the arrays and bits from 0: button 3 is stored as 2 and
            // becomes the mask 1 << 2 = 4 in advanceTo.
            e.pad = *pad - 1;
            e.button = *button - 1;
            e.kind = what == "release" ? InputEvent::Kind::Release : InputEvent::Kind::Press;
            events.push_back(e);
            // A tap becomes a press and a release, so the player needs no tap of its own: "2s tap
            // 1 4" gives a press at 2000000 and a release at 2100000. The release may belong after
            // events of later lines; the sort at the end puts it there.
            if (what == "tap") {
                std::uint64_t hold = kDefaultTapMicros;
                if (w.size() == 5) {
                    const auto d = timeOf(w[4]);
                    if (!d) {
                        return fail("the tap's duration must be a time such as 150ms");
                    }
                    hold = *d;
                }
                e.kind = InputEvent::Kind::Release;
                e.atMicros = *at + hold;
                events.push_back(e);
            }
        } else if (what == "stick") {
            if (w.size() != 5) {
                return fail("stick takes a controller (1-2) and x and y (-128 to 127)");
            }
            const auto pad = intOf(w[2], 1, 2);
            const auto x = intOf(w[3], -128, 127);
            const auto y = intOf(w[4], -128, 127);
            if (!pad || !x || !y) {
                return fail("controller must be 1 or 2, x and y from -128 to 127");
            }
            e.kind = InputEvent::Kind::Stick;
            e.pad = *pad - 1;
            e.x = static_cast<std::int8_t>(*x);
            e.y = static_cast<std::int8_t>(*y);
            events.push_back(e);
        } else if (what == "reset") {
            if (w.size() != 2) {
                return fail("reset takes nothing more");
            }
            e.kind = InputEvent::Kind::Reset;
            events.push_back(e);
        } else {
            return fail("unknown event '" + std::string(what) + "' (press, release, tap, stick, reset)");
        }
    }
    if (unreachedLines > 0) {
        // One warning for them all: a script is often kept for longer runs than this one.
        lineNumber = firstUnreached;
        // warn takes its line from lineNumber, which is why that was set back. The count includes
        // the first line, so 3 reads "this and 2 more lines' events".
        warn((unreachedLines == 1 ? "the event at " + timeText(firstUnreachedAt)
                                  : "this and " + std::to_string(unreachedLines - 1) + " more lines' events, from " +
                                        timeText(firstUnreachedAt) + " on,") +
             (unreachedLines == 1 ? " is" : " are") + " not reached: the run ends at " + timeText(endMicros));
    }
    // The sort must be stable: events at the same time keep the script's order, so a release
    // followed by a press leaves the button down, and a tap of 0ms still presses before it
    // releases.
    std::stable_sort(events.begin(), events.end(),
                     [](const InputEvent& a, const InputEvent& b) { return a.atMicros < b.atMicros; });
    return events;
}

// Applies the events that have come due since the last call. Only changes are written, so the
// caller must pass the same pads each time. A tap that begins and ends between two calls sets and
// clears its bit within one call and leaves no trace in pads.
bool InputPlayer::advanceTo(std::uint64_t micros, PadState& pads) {
    bool reset = false;
    for (; next_ < events_.size() && events_[next_].atMicros <= micros; ++next_) {
        const InputEvent& e = events_[next_];
        const auto bit = static_cast<std::uint8_t>(1u << e.button);
        switch (e.kind) {
        case InputEvent::Kind::Press:
            pads.buttons[e.pad] |= bit;
            break;
        case InputEvent::Kind::Release:
            pads.buttons[e.pad] &= static_cast<std::uint8_t>(~bit);
            break;
        case InputEvent::Kind::Stick:
            pads.stickX[e.pad] = e.x;
            pads.stickY[e.pad] = e.y;
            break;
        case InputEvent::Kind::Reset:
            // The loop goes on after a reset: later events already due still apply, pads is not
            // cleared, and several resets in one call are reported as one.
            reset = true;
            break;
        }
    }
    return reset;
}

}  // namespace quastron::play
