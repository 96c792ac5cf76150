// A host for timing saves: the picture is made up row by row as the module
// asks for it, so the host holds one row and the figures are the module's
// and the file system's.
#pragma once
#include <cstdint>
#include "zephwmf.h"

struct SyntheticPicture;

// The kernel bitmap of a width x height picture; with storage when a DC of
// it will be asked for (the EMF writer does).  Null when the kernel refuses.
SyntheticPicture *MakeSyntheticPicture(int32_t width, int32_t height, bool withStorage);
void FreeSyntheticPicture(SyntheticPicture *picture);

// One save of the picture at bits (8 or 24) as format to path; fltSave's result.
int32_t SaveSynthetic(SyntheticPicture *picture, const char *path, int32_t format, int32_t bits);

// The three above in one.
int32_t SaveSyntheticPicture(const char *path, int32_t format, int32_t width, int32_t height,
                             int32_t bits);
