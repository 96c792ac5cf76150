#include "system.h"

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <process.h>

bool IsTerminal(std::FILE *stream) { return _isatty(_fileno(stream)) != 0; }
void SetBinaryMode(std::FILE *stream) { _setmode(_fileno(stream), _O_BINARY); }
long ProcessId() { return static_cast<long>(_getpid()); }

#else
#include <unistd.h>

bool IsTerminal(std::FILE *stream) { return isatty(fileno(stream)) != 0; }
void SetBinaryMode(std::FILE *) {}
long ProcessId() { return static_cast<long>(getpid()); }

#endif
