/*
 * Puts four small stream, process and file helpers over the Windows C runtime and Win32, or over
 * POSIX, chosen at compile time.
 */
#include "system.h"

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <windows.h>

bool IsTerminal(std::FILE *stream) { return _isatty(_fileno(stream)) != 0; }
void SetBinaryMode(std::FILE *stream) { _setmode(_fileno(stream), _O_BINARY); }
long ProcessId() { return static_cast<long>(_getpid()); }
bool RenameOver(const char *from, const char *to) {
    return MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING) != 0;
}

#else
#include <unistd.h>

bool IsTerminal(std::FILE *stream) { return isatty(fileno(stream)) != 0; }
// POSIX streams have no separate text mode, so there is nothing to switch.
void SetBinaryMode(std::FILE *) {}
long ProcessId() { return static_cast<long>(getpid()); }
bool RenameOver(const char *from, const char *to) { return std::rename(from, to) == 0; }

#endif
