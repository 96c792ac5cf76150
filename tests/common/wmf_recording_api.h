// A recording stand-in of the drawing API for testing the WMF player without
// pixels: every call the player makes is appended to a log as one line, and
// objects are small numbered records ("#1", "#2", ... in creation order).
#pragma once
#include <string>
#include <vector>
#include "zephwin.h"

namespace rec {

// Clears the log and the objects, and makes a fresh DC.
HDC Reset();
// The calls since Reset, one per line.
const std::vector<std::string> &Log();
// The calls whose line starts with one of the given prefixes.
std::vector<std::string> Calls(std::initializer_list<const char *> prefixes);
// Objects created and not deleted.
int LiveObjects();
// Counts calls without keeping their lines (for long replays).
void SetQuiet(bool quiet);
size_t CallCount();

}  // namespace rec
