// The 50 ms frame clock: SIGALRM from the real-time interval timer, a flag set by the handler,
// and the wait for the flag, during which the screen is refreshed.
#include <signal.h>
#include <sys/time.h>

#include "game/quastron.h"

namespace {
constexpr suseconds_t kFramePeriodUs = 50000;  // 20 frames per second
}

extern "C" {

volatile int32_t timer_flag;

void sighandler(int) { timer_flag = 1; }

void start_timer(void) {
    struct sigaction action {};
    action.sa_handler = sighandler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;  // interrupted system calls resume
    sigaction(SIGALRM, &action, nullptr);

    struct itimerval period {};
    period.it_value.tv_usec = kFramePeriodUs;
    period.it_interval.tv_usec = kFramePeriodUs;
    setitimer(ITIMER_REAL, &period, nullptr);
}

// A vector screen shows a line only while the beam passes over it: while the game waits, the
// console's refresh runs on (50 times a second at the default period), each refresh showing
// the frame just drawn, whole. A refresh returns at the end of its period and the flag is
// looked at then, so a tick is taken at most one refresh period late and never lost. On a Pi
// the program is the console's only job: the CPU this keeps busy buys a steady picture.
//
// Without a screen to refresh the wait sleeps: SIGALRM stays blocked except inside
// sigsuspend, so a tick between the test of the flag and the sleep cannot be lost. Ticks
// during a long frame are not counted: the flag records only that one came.
void wait_for_timer(void) {
    while (timer_flag == 0 && graphics_refresh() != 0) {
    }
    sigset_t alarm;
    sigset_t previous;
    sigemptyset(&alarm);
    sigaddset(&alarm, SIGALRM);
    sigprocmask(SIG_BLOCK, &alarm, &previous);
    while (timer_flag == 0) sigsuspend(&previous);
    sigprocmask(SIG_UNBLOCK, &alarm, nullptr);
    timer_flag = 0;
}

}  // extern "C"
