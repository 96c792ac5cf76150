// The few things of the operating system the command-line host needs beyond
// standard C++: whether a stream is a terminal, binary standard streams,
// the process's id and a rename that replaces.
#pragma once
#include <cstdio>

bool IsTerminal(std::FILE *stream);
// Standard input and output carry bytes unchanged (Windows translates line
// ends otherwise).
void SetBinaryMode(std::FILE *stream);
long ProcessId();
// Renames from onto to, replacing a file of that name (which std::rename
// refuses on Windows).
bool RenameOver(const char *from, const char *to);
