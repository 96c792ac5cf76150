/*
 * zephwin.h - the Windows API as the module, the host kernel and the vector
 * engine use it.  On Windows this is the real system; everywhere else it is
 * our own stand-in (libzephplatform), declared here from the public
 * documentation of the API.
 */
#ifndef ZEPHWIN_H
#define ZEPHWIN_H

#if defined(_WIN32)
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include "zephwin_api.h"
#endif

#endif /* ZEPHWIN_H */
