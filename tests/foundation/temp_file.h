// Byte fixtures written to temporary files through the host's file services.
#pragma once
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "zephcore.h"

namespace foundation_test {

// A temporary file that is removed when the object goes.
struct TempFile {
    std::string path;

    explicit TempFile(const std::vector<uint8_t> &bytes) {
        std::string pattern = (std::filesystem::temp_directory_path() / "zephwmf-test-XXXXXX").string();
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        int fd = mkstemp(name.data());
        if (fd >= 0) close(fd);
        path = name.data();
        int32_t h = HostFileOpen(path.c_str(), HOST_O_BINARY | HOST_O_RDWR | HOST_O_CREAT | HOST_O_TRUNC,
                                 HOST_S_IWRITE);
        if (h >= 0) {
            if (!bytes.empty()) HostFileWrite(h, bytes.data(), static_cast<int32_t>(bytes.size()));
            HostFileClose(h);
        }
    }
    ~TempFile() { unlink(path.c_str()); }
    TempFile(const TempFile &) = delete;
    TempFile &operator=(const TempFile &) = delete;
};

// Little-endian byte building for fixtures.
struct Bytes {
    std::vector<uint8_t> v;
    Bytes &u8(uint32_t x) { v.push_back(static_cast<uint8_t>(x)); return *this; }
    Bytes &u16(uint32_t x) { return u8(x).u8(x >> 8); }
    Bytes &i16(int32_t x) { return u16(static_cast<uint32_t>(x) & 0xFFFF); }
    Bytes &u32(uint32_t x) { return u16(x & 0xFFFF).u16(x >> 16); }
    Bytes &i32(int32_t x) { return u32(static_cast<uint32_t>(x)); }
    Bytes &zeros(size_t n) { v.insert(v.end(), n, 0); return *this; }
    size_t size() const { return v.size(); }
};

}  // namespace foundation_test
