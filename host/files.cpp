// File services of the host kernel over the C runtime of this system.  The
// callers speak the Windows C runtime's flag values; they are mapped here.
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

#include <cstdint>
#include <cstdio>

#include "zephcore.h"

namespace {

// Windows C runtime flags we know; anything else in the argument is refused
// rather than guessed at.
constexpr int32_t kAccessMask = 0x0003;
constexpr int32_t kAppend = 0x0008;
constexpr int32_t kText = 0x4000;
// Hints with no meaning here: _O_RANDOM, _O_SEQUENTIAL, _O_NOINHERIT (our
// handles are never inherited anyway), _O_SHORT_LIVED.
constexpr int32_t kHints = 0x0010 | 0x0020 | 0x0080 | 0x1000;
constexpr int32_t kKnownFlags = kAccessMask | kAppend | HOST_O_CREAT | HOST_O_TRUNC | HOST_O_EXCL |
                                kText | HOST_O_BINARY | kHints;

#if defined(_WIN32)
// The C runtime speaks these values natively.
bool MapOpenFlags(int32_t flags, int *out) {
    if ((flags & ~kKnownFlags) || (flags & kAccessMask) == kAccessMask) return false;
    *out = flags | _O_NOINHERIT;
    return true;
}

int MapPermission(int32_t permission) { return permission & (HOST_S_IREAD | HOST_S_IWRITE); }

using ByteCount = int;
using Offset = int64_t;
inline Offset SeekTo(int fd, Offset where, int how) { return _lseeki64(fd, where, how); }
inline bool FileSize(int fd, int64_t *size) {
    struct _stat64 st;
    if (_fstat64(fd, &st) != 0) return false;
    *size = st.st_size;
    return true;
}
#else
bool MapOpenFlags(int32_t flags, int *out) {
    if (flags & ~kKnownFlags) return false;
    int f = O_CLOEXEC;
    switch (flags & kAccessMask) {
        case HOST_O_RDONLY: f |= O_RDONLY; break;
        case HOST_O_WRONLY: f |= O_WRONLY; break;
        case HOST_O_RDWR: f |= O_RDWR; break;
        default: return false;
    }
    if (flags & kAppend) f |= O_APPEND;
    if (flags & HOST_O_CREAT) f |= O_CREAT;
    if (flags & HOST_O_TRUNC) f |= O_TRUNC;
    if (flags & HOST_O_EXCL) f |= O_EXCL;
    // Binary and text mode are the same thing here.
    *out = f;
    return true;
}

// A file created with _S_IWRITE is writable; every file is readable, as on
// Windows.  The process umask applies as usual.
mode_t MapPermission(int32_t permission) {
    mode_t mode = S_IRUSR | S_IRGRP | S_IROTH;
    if (permission & HOST_S_IWRITE) mode |= S_IWUSR | S_IWGRP | S_IWOTH;
    return mode;
}

using ByteCount = size_t;
using Offset = off_t;
inline Offset SeekTo(int fd, Offset where, int how) { return lseek(fd, where, how); }
inline bool FileSize(int fd, int64_t *size) {
    struct stat st;
    if (fstat(fd, &st) != 0) return false;
    *size = st.st_size;
    return true;
}
#endif

// Moves bytes with read or write until the count is reached, the file ends
// or an error occurs; an error after some bytes moved reports those bytes.
template <typename Transfer, typename Pointer>
int32_t TransferAll(int32_t handle, Pointer *buffer, int32_t count, Transfer transfer) {
    if (handle < 0 || count < 0 || (!buffer && count > 0)) return -1;
    Pointer *p = buffer;
    int32_t done = 0;
    while (done < count) {
        auto n = transfer(handle, p + done, static_cast<ByteCount>(count - done));
        if (n < 0) {
            if (errno == EINTR) continue;
            return done > 0 ? done : -1;
        }
        if (n == 0) break;
        done += static_cast<int32_t>(n);
    }
    return done;
}

}  // namespace

extern "C" {

int32_t FLT_CALL HostFileOpen(const char *path, int32_t flags, int32_t permission) {
    int f;
    if (!path || !*path || !MapOpenFlags(flags, &f)) return -1;
    int fd;
    do {
        fd = open(path, f, MapPermission(permission));
    } while (fd < 0 && errno == EINTR);
    return fd < 0 ? -1 : static_cast<int32_t>(fd);
}

int32_t FLT_CALL HostFileClose(int32_t handle) {
    if (handle < 0) return -1;
    return close(handle) == 0 ? 0 : -1;
}

int32_t FLT_CALL HostFileRead(int32_t handle, void *buffer, int32_t count) {
    return TransferAll(handle, static_cast<uint8_t *>(buffer), count,
                       [](int h, uint8_t *at, ByteCount n) { return read(h, at, n); });
}

int32_t FLT_CALL HostFileWrite(int32_t handle, const void *buffer, int32_t count) {
    return TransferAll(handle, static_cast<const uint8_t *>(buffer), count,
                       [](int h, const uint8_t *at, ByteCount n) { return write(h, at, n); });
}

// The target is worked out before moving, so a seek that would land before
// the start, or beyond what a 32-bit position can tell, fails with the
// position unchanged.
int32_t FLT_CALL HostFileSeek(int32_t handle, int32_t offset, int32_t origin) {
    if (handle < 0) return -1;
    int64_t base;
    switch (origin) {
        case HOST_SEEK_SET: base = 0; break;
        case HOST_SEEK_CUR: {
            Offset cur = SeekTo(handle, 0, SEEK_CUR);
            if (cur < 0) return -1;
            base = cur;
            break;
        }
        case 2:  // from the end
            if (!FileSize(handle, &base)) return -1;
            break;
        default: return -1;
    }
    int64_t target = base + offset;
    if (target < 0 || target > INT32_MAX) return -1;
    Offset got = SeekTo(handle, static_cast<Offset>(target), SEEK_SET);
    if (got < 0) return -1;
    return static_cast<int32_t>(got);
}

}  // extern "C"
