// quastron-selftest: the self-test of a real console's wiring and board, as a program.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "selftest/selftest.h"

namespace {

constexpr const char* kUsage =
    "Usage: quastron-selftest [--controller SECONDS] [--pattern SECONDS] [--tone SECONDS]\n"
    "Checks the Raspberry Pi's GPIO and System Timer, the interface board and its wiring, the\n"
    "console's VIA, interrupt line, sound chip and controller, times the bus, and shows a test\n"
    "pattern. Run it as root. One PASS or FAIL line a check; exit status 0 when all pass.\n"
    "  --controller SECONDS  show controller 1 live this long (default 5; 0: skip)\n"
    "  --pattern SECONDS     show the test pattern this long (default 10)\n"
    "  --tone SECONDS        play the test tone this long (default 0.3)\n";

// Accepts a whole string that is a number from 0 to 3600, so "5s" and an empty string fail. On
// failure out keeps its value.
bool seconds(const char* text, double& out) {
    char* end = nullptr;
    const double v = std::strtod(text, &end);
    // Written as !(v >= 0) so that NaN, which fails every comparison, is refused along with
    // negative numbers; infinity fails the upper limit.
    if (end == text || *end != '\0' || !(v >= 0) || v > 3600) return false;
    out = v;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // Options left out keep these defaults, and a repeated option takes its last value.
    quastron_selftest_options o = quastron_selftest_defaults();
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::printf("%s", kUsage);
            return 0;
        }
        double* target = arg == "--controller" ? &o.controllerSeconds
                         : arg == "--pattern"  ? &o.patternSeconds
                         : arg == "--tone"     ? &o.toneSeconds
                                               : nullptr;
        // The order of the tests matters: target and the presence of a next argument are checked
        // before either is used. A known option without a number gets the "bad number" message,
        // and both errors exit with 2, apart from the 1 of a failed check.
        if (target == nullptr || i + 1 >= argc || !seconds(argv[i + 1], *target)) {
            std::fprintf(stderr, "quastron-selftest: %s %s\n%s", target ? "bad number of seconds for" : "unknown option",
                         argv[i], kUsage);
            return 2;
        }
        // Steps over the number just read, so that it is not taken for an option.
        ++i;
    }
    return quastron_selftest_run(&o);
}
