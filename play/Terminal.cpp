#include "play/Terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "play/Braille.h"

namespace quastron::play {

namespace {

constexpr char kEscape = '\x1b';
constexpr char kCtrlC = '\x03';  // seen only if the terminal does not turn it into SIGINT

// Alternate screen and hidden cursor on entry; attributes, cursor and the normal screen
// back on exit.
constexpr char kEnter[] = "\x1b[?1049h\x1b[?25l\x1b[2J";
constexpr char kLeave[] = "\x1b[0m\x1b[?25h\x1b[?1049l";

struct termios savedModes;
struct termios rawModes;
std::atomic<bool> terminalEntered{false};
// Stopped by Ctrl-Z (or SIGTSTP) with the terminal given back: raw mode and the picture
// come back when the program continues in the foreground.
std::atomic<bool> suspended{false};
// The next picture is drawn whole, on a cleared screen (the terminal showed something else).
std::atomic<bool> repaint{false};
// Where the picture goes: the terminal as standard output was at entry. The program's own
// lines on standard output go elsewhere (see enterTerminal), or they would scroll the picture.
int screenFd = STDOUT_FILENO;

void writeAll(const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(screenFd, data, size);
        if (n <= 0) {
            return;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

// A picture goes out in pieces small enough that, once the terminal has been restored (the
// program ended on its own thread), at most one piece lands on the normal screen.
void writePicture(const char* data, std::size_t size) {
    constexpr std::size_t kPiece = 512;
    for (std::size_t at = 0; at < size && terminalEntered.load(); at += kPiece) {
        writeAll(data + at, std::min(kPiece, size - at));
    }
}

void onEndingSignal(int sig) {
    restoreTerminal();
    // Die of the same signal, so the parent sees how the program ended.
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

// Every signal whose default ends the program, but SIGALRM (the game's frame clock) and
// SIGKILL (which nothing can catch). The first ones always restore the terminal (Ctrl-C ends
// a run even when it was started with SIGINT ignored); the rest only where they were not
// ignored when the program started, which they stay.
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int kOtherEndingSignals[] = {SIGUSR1, SIGUSR2, SIGPIPE, SIGXCPU, SIGXFSZ, SIGSYS, SIGVTALRM, SIGTRAP};

void onStop(int);
void onContinue(int);

void install(int sig, void (*handler)(int), int flags) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = flags;
    ::sigaction(sig, &action, nullptr);
}

// The picture's terminal is ours while the program's process group is its foreground one.
bool inForeground() { return ::tcgetpgrp(STDIN_FILENO) == ::getpgrp(); }

void takeTerminal() {
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &rawModes);
    terminalEntered.store(true);
    writeAll(kEnter, sizeof kEnter - 1);
    repaint.store(true);
}

// Ctrl-Z: give the terminal back as it was, then stop as the default action would.
void onStop(int) {
    const int savedErrno = errno;
    if (terminalEntered.load()) {
        restoreTerminal();
        suspended.store(true);
    }
    ::signal(SIGTSTP, SIG_DFL);
    sigset_t tstp;
    sigemptyset(&tstp);
    sigaddset(&tstp, SIGTSTP);
    ::pthread_sigmask(SIG_UNBLOCK, &tstp, nullptr);
    ::raise(SIGTSTP);  // stopped here until continued
    install(SIGTSTP, onStop, SA_RESTART);
    errno = savedErrno;
}

// Continued (fg): raw mode and the picture again, once the terminal is ours. Continued in
// the background (bg), the program waits for the next fg.
void onContinue(int) {
    const int savedErrno = errno;
    if (suspended.load() && inForeground()) {
        suspended.store(false);
        takeTerminal();
    }
    errno = savedErrno;
}

}  // namespace

std::vector<TerminalKeys::Press> TerminalKeys::feed(std::string_view bytes) {
    pending_.append(bytes);
    std::vector<Press> out;
    std::size_t i = 0;
    while (i < pending_.size()) {
        const char c = pending_[i];
        if (c == kEscape) {
            // Arrow keys: ESC [ A-D, or ESC O A-D in application cursor mode.
            if (i + 1 >= pending_.size()) {
                break;  // the rest may follow in the next read
            }
            const char second = pending_[i + 1];
            if (second == '[' || second == 'O') {
                if (i + 2 >= pending_.size()) {
                    break;
                }
                // Skip parameters (ESC [ 1 ; 5 A for modified arrows) up to the final byte.
                std::size_t j = i + 2;
                while (j < pending_.size() && (std::isdigit(static_cast<unsigned char>(pending_[j])) || pending_[j] == ';')) {
                    ++j;
                }
                if (j >= pending_.size()) {
                    break;
                }
                const char final = pending_[j];
                const PadKey arrows[] = {PadKey::Up, PadKey::Down, PadKey::Right, PadKey::Left};
                if (final >= 'A' && final <= 'D') {
                    out.push_back({Action::Pad, {0, arrows[final - 'A']}});
                }
                i = j + 1;
                continue;
            }
            ++i;  // a lone escape: nothing
            continue;
        }
        if (c == 'q' || c == 'Q' || c == kCtrlC) {
            out.push_back({Action::Quit, {}});
        } else if (c == 'r' || c == 'R') {
            out.push_back({Action::Reset, {}});
        } else if (const auto b = bindingOfChar(c)) {
            out.push_back({Action::Pad, *b});
        }
        ++i;
    }
    pending_.erase(0, i);
    return out;
}

void KeyHolder::press(const PadKeyBinding& b, std::chrono::steady_clock::time_point at) {
    until_[b.pad][static_cast<int>(b.key)] = at + hold_;
}

PadState KeyHolder::padsAt(std::chrono::steady_clock::time_point at) const {
    HeldKeys held;
    for (int pad = 0; pad < 2; ++pad) {
        for (int k = 0; k < kPadKeys; ++k) {
            held.held[pad][k] = at < until_[pad][k];
        }
    }
    return held.pads();
}

std::string terminalFrame(const std::vector<std::string>& rows, const std::string& status, int columns) {
    std::string out;
    terminalFrameInto(out, rows, status, columns);
    return out;
}

void terminalFrameInto(std::string& out, const std::vector<std::string>& rows, const std::string& status, int columns) {
    out = "\x1b[H";
    for (const std::string& r : rows) {
        out += r;
        out += "\r\n";
    }
    // The status line, cut to the width so the terminal does not scroll.
    out += "\x1b[7m";
    out.append(status, 0, static_cast<std::size_t>(std::max(columns, 0)));
    out += "\x1b[0m\x1b[K";
}

bool enterTerminal(const std::string& log) {
    if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO) || ::tcgetattr(STDIN_FILENO, &savedModes) != 0) {
        std::fprintf(stderr, "quastron-play: standard input is not a terminal; try --window or --record DIR\n");
        return false;
    }
    const int logFd = ::open(log.empty() ? "/dev/null" : log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (logFd < 0) {
        std::fprintf(stderr, "quastron-play: cannot write %s: %s\n", log.c_str(), std::strerror(errno));
        return false;
    }
    std::fflush(stdout);
    screenFd = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    ::dup2(logFd, STDOUT_FILENO);
    ::close(logFd);
    rawModes = savedModes;
    // ISIG stays: Ctrl-C ends the run, Ctrl-Z stops it.
    rawModes.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    rawModes.c_iflag &= static_cast<tcflag_t>(~(IXON | ICRNL));
    rawModes.c_cc[VMIN] = 0;
    rawModes.c_cc[VTIME] = 0;
    if (::tcsetattr(STDIN_FILENO, TCSAFLUSH, &rawModes) != 0) {
        std::fprintf(stderr, "quastron-play: cannot set the terminal's modes: %s\n", std::strerror(errno));
        return false;
    }
    terminalEntered.store(true);
    writeAll(kEnter, sizeof kEnter - 1);
    std::atexit(restoreTerminal);
    for (int sig : kEndingSignals) {
        install(sig, onEndingSignal, SA_RESETHAND);
    }
    for (int sig : kOtherEndingSignals) {
        struct sigaction now {};
        if (::sigaction(sig, nullptr, &now) == 0 && now.sa_handler == SIG_IGN) {
            continue;
        }
        install(sig, onEndingSignal, SA_RESETHAND);
    }
    install(SIGTSTP, onStop, SA_RESTART);
    install(SIGCONT, onContinue, SA_RESTART);
    return true;
}

void restoreTerminal() {
    if (!terminalEntered.exchange(false)) {
        return;
    }
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &savedModes);
    writeAll(kLeave, sizeof kLeave - 1);
}

int runTerminal(Session& session, const Options& options) {
    if (!enterTerminal(options.log)) {
        return EXIT_FAILURE;
    }
    TerminalKeys keys;
    KeyHolder holder{std::chrono::milliseconds(options.keyHoldMs)};
    std::uint64_t seen = 0;
    // Kept from one picture to the next: a picture of the size before allocates nothing.
    console::Refresh refresh;
    BrailleCanvas canvas;
    std::string frame;
    int lastColumns = 0, lastRows = 0;
    const std::string help = std::string(kKeyHelp) + " | Q quit";
    for (;;) {
        struct pollfd in {STDIN_FILENO, POLLIN, 0};
        if (::poll(&in, 1, 10) > 0) {
            char buffer[256];
            const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
            if (n > 0) {
                const auto now = std::chrono::steady_clock::now();
                for (const TerminalKeys::Press& p : keys.feed(std::string_view(buffer, static_cast<std::size_t>(n)))) {
                    if (p.action == TerminalKeys::Action::Quit) {
                        restoreTerminal();
                        return EXIT_SUCCESS;
                    }
                    if (p.action == TerminalKeys::Action::Reset) {
                        session.requestReset();
                    } else if (p.action == TerminalKeys::Action::Pad) {
                        holder.press(p.binding, now);
                    }
                }
            }
        }
        session.setPads(holder.padsAt(std::chrono::steady_clock::now()));

        struct winsize ws {};
        int columns = 80, rows = 24;
        if (::ioctl(screenFd, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 1) {
            columns = ws.ws_col;
            rows = ws.ws_row;
        }
        // Back from a stop, the screen is redrawn whole.
        const bool resized = columns != lastColumns || rows != lastRows || repaint.exchange(false);
        const bool fresh = session.latest(seen, refresh, std::chrono::milliseconds(0));
        if (fresh || resized) {
            if (resized) {
                writePicture("\x1b[2J", 4);
                lastColumns = columns;
                lastRows = rows;
            }
            terminalFrameInto(frame, canvas.draw(refresh, columns, rows - 1, options.framing), help, columns);
            writePicture(frame.data(), frame.size());
        }
    }
}

}  // namespace quastron::play
