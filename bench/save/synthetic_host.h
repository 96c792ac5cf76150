// A host for timing saves: the picture is made up row by row as the module
// asks for it, so the host holds one row and the figures are the module's
// and the file system's.
#pragma once
#include <cstdint>
#include "zephwmf.h"

// Saves a width x height picture at bits (8 or 24) as format to path;
// returns fltSave's result.
int32_t SaveSyntheticPicture(const char *path, int32_t format, int32_t width, int32_t height,
                             int32_t bits);
