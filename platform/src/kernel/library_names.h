// How LoadLibraryA turns a Windows library name into a shared object name.
#pragma once
#include <string>

namespace zeph {

// False when the name cannot stand for a library on this system.
bool MapLibraryName(const char *name, std::string *out);

}  // namespace zeph
