/* quastron-selftest: bringing up a real console. It checks, in order, that the GPIO block
 * and the System Timer can be mapped, that the interface board is present and answers, that
 * every data and address line carries its bit, the VIA's clock, the interrupt line, the
 * sound chip, the controller, the bus cycle's cost, and ends with a test pattern on the
 * screen. Each check prints one PASS or FAIL line saying what to look at; no wait is
 * without a time-out. */
#ifndef QUASTRON_SELFTEST_H
#define QUASTRON_SELFTEST_H

#ifdef __cplusplus
extern "C" {
#endif

struct quastron_selftest_options {
    double controllerSeconds; /* how long the controller is shown live (0: not at all) */
    double patternSeconds;    /* how long the test pattern stays on the screen */
    double toneSeconds;       /* how long the test tone plays */
};

/* The defaults: 5 s of controller, 10 s of pattern, 0.3 s of tone. */
struct quastron_selftest_options quastron_selftest_defaults(void);

/* Runs every check; 0 when all passed, 1 otherwise. */
int quastron_selftest_run(const struct quastron_selftest_options *options);

/* With the defaults (the launcher's entry). */
int quastron_selftest_main(void);

/* Called between two samples of the controller and two refreshes of the pattern (the
 * launcher hands the controller its input there); null by default. */
extern void (*quastron_selftest_between_frames)(void);

#ifdef __cplusplus
}
#endif

#endif
