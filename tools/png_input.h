// Reading a PNG into the host's picture for a save.
#pragma once
#include <string>
#include "convert.h"

// Largest picture read, in pixels.
constexpr uint64_t PNG_INPUT_MAX_PIXELS = uint64_t{1} << 28;

// Reads the PNG at path into picture->Pixels (top row first, blue, green,
// red), composited onto white where it has transparency, and sets its Width
// and Height.  On failure returns false with a short reason in *error.
bool ReadPngPicture(const char *path, SavePicture *picture, std::string *error);
