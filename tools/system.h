// The few things of the operating system the command-line host needs beyond
// standard C++: whether a stream is a terminal, binary standard streams and
// the process's id.
#pragma once
#include <cstdio>

bool IsTerminal(std::FILE *stream);
// Standard input and output carry bytes unchanged (Windows translates line
// ends otherwise).
void SetBinaryMode(std::FILE *stream);
long ProcessId();
