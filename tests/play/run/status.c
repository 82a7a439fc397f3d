/* A small svgalib program for the launcher's tests: it opens the screen, draws a line and
 * then does what its first argument says:
 *   exit N  - ends with status N
 *   abort   - dies of SIGABRT
 *   clock   - prints the calendar clock (time()) and its arguments, then ends with 0
 *   refresh HZ - sets the console's refresh rate to HZ and draws its line at every retrace,
 *             until the launcher ends it */
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <vga.h>
#include <vectrexInterface.h>

int main(int argc, char **argv)
{
    int i;

    if (vga_init() != 0)
        return 100;
    vga_setmode(G640x480x16);
    vga_setcolor(15);
    vga_drawline(0, 0, 639, 479);
    vga_waitretrace();
    if (argc > 2 && strcmp(argv[1], "exit") == 0)
        return atoi(argv[2]);
    if (argc > 2 && strcmp(argv[1], "refresh") == 0) {
        v_setRefresh(atoi(argv[2]));
        for (i = 0;; i++) {
            vga_drawline(0, 0, 639, i % 480);
            vga_waitretrace();
        }
    }
    if (argc > 1 && strcmp(argv[1], "abort") == 0)
        abort();
    if (argc > 1 && strcmp(argv[1], "clock") == 0) {
        printf("clock %ld\n", (long)time(NULL));
        for (i = 2; i < argc; i++)
            printf("arg %d [%s]\n", i - 1, argv[i]);
        return 0;
    }
    return 0;
}
