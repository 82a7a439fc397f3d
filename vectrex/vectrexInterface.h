/* The Vectrex interface library: the vector display engine and the console services.
 * The one public header for programs that link the library (C or C++). */
#ifndef VECTREX_INTERFACE_H
#define VECTREX_INTERFACE_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ======================================================================================
 * Vector display engine: timing, beam primitives, clipping, draw requests and the base
 * pipeline, the display list and its replay, the frame boundary, move and draw primitives.
 * ====================================================================================== */

/* end of the vector display engine */


/* ======================================================================================
 * Console services: start-up and the settings file, controller input, the sound chip,
 * text output, the calibration screen and the error screen.
 * ====================================================================================== */

/* end of the console services */

#ifdef __cplusplus
}
#endif

#endif
