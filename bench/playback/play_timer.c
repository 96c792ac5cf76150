/* Times metafile playback through the Windows graphics interface, warm.
 *
 *   play_timer -    (jobs on stdin, one a line)
 *
 * Job lines: INDEX<TAB>wmf|emf<TAB>FILE<TAB>W<TAB>H<TAB>OX<TAB>OY<TAB>EX<TAB>EY
 * FILE holds what the player gets: a WMF from its METAHEADER on (MM_TEXT
 * records already made MM_ANISOTROPIC), or a whole EMF.  Each job plays into
 * a white 24-bit W x H DIB section under MM_ANISOTROPIC: a WMF with window
 * origin OX,OY and extent EX,EY onto viewport 0,0 W,H; an EMF with its frame
 * stretched over the bitmap.  One play warms the caches, then timed plays
 * follow until at least 5 have taken 20 ms together, 300 ms have passed, or
 * 50 were timed; the median of the timed plays is the result.
 *
 * Prints "zplay start INDEX" before a job (so that whoever reads the output
 * knows which job a crash ended), then "zplay ok INDEX W H FIRST_MS MEDIAN_MS
 * PLAYS" or "zplay error INDEX REASON".
 *
 * The same source builds against our platform (Linux) and against the
 * system's own graphics interface (Windows, or Wine), so that both sides are
 * timed by the same loop.
 */
#ifdef _WIN32
#include <windows.h>
#else
#include "zephwin.h"
#endif
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "play_once.h"

enum { kMinPlays = 5, kMaxPlays = 50 };
static const double kMinTotalMs = 20.0, kMaxTotalMs = 300.0;

static unsigned char *ReadAll(const char *path, long *len) {
    FILE *f = fopen(path, "rb");
    if (!f) return NULL;
    fseek(f, 0, SEEK_END);
    *len = ftell(f);
    fseek(f, 0, SEEK_SET);
    unsigned char *b = *len > 0 ? malloc((size_t)*len) : NULL;
    if (!b || fread(b, 1, (size_t)*len, f) != (size_t)*len) {
        fclose(f);
        free(b);
        return NULL;
    }
    fclose(f);
    return b;
}

static int CompareMs(const void *a, const void *b) {
    double x = *(const double *)a, y = *(const double *)b;
    return x < y ? -1 : x > y;
}

static void RunJob(int index, struct PlayJob *j, const char *file) {
    long len = 0;
    unsigned char *b = ReadAll(file, &len);
    if (!b) {
        printf("zplay error %d unreadable\n", index);
        return;
    }
    if (j->emf)
        j->enh = SetEnhMetaFileBits((UINT)len, b);
    else
        j->wmf = SetMetaFileBitsEx((UINT)len, b);
    free(b);
    if (j->emf ? !j->enh : !j->wmf) {
        printf("zplay error %d refused\n", index);
        return;
    }
    HDC dc = CreateCompatibleDC(NULL);
    BITMAPINFO bi;
    memset(&bi, 0, sizeof bi);
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = j->w;
    bi.bmiHeader.biHeight = j->h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 24;
    void *bits = NULL;
    HBITMAP bmp = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, NULL, 0);
    if (!bmp || !bits) {
        printf("zplay error %d no-bitmap\n", index);
    } else {
        HGDIOBJ old = SelectObject(dc, bmp);
        size_t bytes = (size_t)((j->w * 24 + 31) / 32) * 4 * (size_t)j->h;
        double first = PlayOnce(dc, bits, bytes, j), times[kMaxPlays], total = 0;
        int n = 0;
        while (n < kMaxPlays) {
            times[n] = PlayOnce(dc, bits, bytes, j);
            total += times[n++];
            if ((n >= kMinPlays && total >= kMinTotalMs) || total >= kMaxTotalMs) break;
        }
        qsort(times, (size_t)n, sizeof times[0], CompareMs);
        double median = n % 2 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2;
        printf("zplay ok %d %d %d %.4f %.4f %d\n", index, j->w, j->h, first, median, n);
        SelectObject(dc, old);
        DeleteObject(bmp);
    }
    DeleteDC(dc);
    if (j->emf)
        DeleteEnhMetaFile(j->enh);
    else
        DeleteMetaFile(j->wmf);
}

int main(int argc, char **argv) {
    if (argc != 2 || strcmp(argv[1], "-") != 0) {
        fprintf(stderr, "usage: play_timer - < JOBS\n");
        return 2;
    }
    char line[4096], kind[8], file[3072];
    while (fgets(line, sizeof line, stdin)) {
        struct PlayJob j;
        int index;
        memset(&j, 0, sizeof j);
        if (sscanf(line, "%d\t%7[^\t]\t%3071[^\t]\t%d\t%d\t%d\t%d\t%d\t%d", &index, kind, file, &j.w,
                   &j.h, &j.ox, &j.oy, &j.ex, &j.ey) != 9)
            continue;
        j.emf = strcmp(kind, "emf") == 0;
        printf("zplay start %d\n", index);
        fflush(stdout);
        RunJob(index, &j, file);
        fflush(stdout);
    }
    return 0;
}
