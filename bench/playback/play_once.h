/* One timed play of a metafile, the loop body every playback timing shares:
 * play_timer (against our platform and against the system's graphics
 * interface) and the playback benchmarks.  Include after the system's or our
 * platform's header.
 */
#ifndef ZEPH_BENCH_PLAY_ONCE_H
#define ZEPH_BENCH_PLAY_ONCE_H
#ifndef _WIN32
#include <time.h>
#endif
#include <string.h>

static double NowMs(void) {
#ifdef _WIN32
    static LARGE_INTEGER freq;
    LARGE_INTEGER t;
    if (!freq.QuadPart) QueryPerformanceFrequency(&freq);
    QueryPerformanceCounter(&t);
    return (double)t.QuadPart * 1000.0 / (double)freq.QuadPart;
#else
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (double)ts.tv_sec * 1000.0 + (double)ts.tv_nsec / 1e6;
#endif
}

struct PlayJob {
    int emf;
    HMETAFILE wmf;
    HENHMETAFILE enh;
    int w, h, ox, oy, ex, ey;
};

/* One play, timed: the surface whitened and the mapping set up outside the clock. */
static double PlayOnce(HDC dc, void *bits, size_t bytes, const struct PlayJob *j) {
    memset(bits, 0xFF, bytes);
    SaveDC(dc);
    SetMapMode(dc, MM_ANISOTROPIC);
    if (j->emf) {
        SetWindowOrgEx(dc, 0, 0, NULL);
        SetWindowExtEx(dc, j->w, j->h, NULL);
    } else {
        SetWindowOrgEx(dc, j->ox, j->oy, NULL);
        SetWindowExtEx(dc, j->ex, j->ey, NULL);
    }
    SetViewportOrgEx(dc, 0, 0, NULL);
    SetViewportExtEx(dc, j->w, j->h, NULL);
    SetStretchBltMode(dc, COLORONCOLOR);
    RECT frame = {0, 0, j->w, j->h};
    double t0 = NowMs();
    if (j->emf)
        PlayEnhMetaFile(dc, j->enh, &frame);
    else
        PlayMetaFile(dc, j->wmf);
    GdiFlush();
    double t1 = NowMs();
    RestoreDC(dc, -1);
    return t1 - t0;
}

#endif
