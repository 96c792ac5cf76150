// The recording stand-in of the drawing API (see emf_recording_api.cpp).
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "zephwin.h"

namespace rec {

extern std::vector<std::string> calls;
// The bytes behind any metafile handle passed to PlayEnhMetaFile.
extern std::vector<uint8_t> emfBytes;

HDC TestDc();
void Reset();
uintptr_t NewHandle(DWORD type = OBJ_BRUSH);
std::string Num(int64_t v);
std::string Num(double v);
std::string Ptr(const void *p);
void Log(const char *name, std::initializer_list<std::string> args);
// The calls whose name is one of `names`, in order.
std::vector<std::string> Only(const std::vector<std::string> &names);

}  // namespace rec
