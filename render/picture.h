// What the library knows of a metafile before it draws: its kind, its own
// size and the bytes to hand to the platform, made from the caller's bytes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "zephrender.h"

struct MetafilePicture {
    int32_t Format = 0;  // ZEPH_RENDER_FORMAT_WMF or ZEPH_RENDER_FORMAT_EMF
    double WidthInches = 0, HeightInches = 0;
    // WMF playback starts from this window onto the bitmap (the placeable
    // bounding box, or the window the records set); the records may change it.
    int32_t OriginX = 0, OriginY = 0, ExtentX = 0, ExtentY = 0;
    // The bytes the platform gets, from the EMF header or the METAHEADER on:
    // the caller's own for an EMF, a copy for a WMF (Patched), whose MM_TEXT
    // mapping modes are made anisotropic so that the picture scales.
    // The viewport extent the records set first (0: none), and where the
    // records that place the viewport are in Patched.
    int32_t ViewportX = 0, ViewportY = 0;
    std::vector<size_t> ViewportRecords;
    const uint8_t *Bits = nullptr;
    size_t Length = 0;
    std::vector<uint8_t> Patched;
};

// Reads the picture from data (already inflated).  ZEPH_RENDER_OK, or a
// result code with the reason in *why.
int32_t ReadMetafilePicture(const uint8_t *data, size_t size, MetafilePicture *picture, std::string *why);

// Pixels of the picture under the options (checked by the caller), at least
// 1 x 1.  False with a reason when they come to more than 2^31 - 1 on a side.
bool PictureSize(const MetafilePicture &picture, const ZephRenderOptions &options, int32_t *width,
                 int32_t *height, std::string *why);

// A WMF that sets its own viewport draws in that viewport's pixels: its
// viewport records are scaled so that the picture fills width x height.
// False with a reason when a scaled value no longer fits the record.
bool ScaleWmfViewport(MetafilePicture *picture, int32_t width, int32_t height, std::string *why);

// True when data starts as a gzip stream.
bool IsGzip(const uint8_t *data, size_t size);

// Inflates a gzip stream into *out, at most `limit` bytes.  ZEPH_RENDER_OK or
// a result code with the reason in *why.
int32_t InflateGzip(const uint8_t *data, size_t size, size_t limit, std::vector<uint8_t> *out, std::string *why);
