// Byte fixtures written to temporary files through the host's file services.
#pragma once
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>
#include "../common/le_bytes.h"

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
using Bytes = zephtest::LeBytes;

}  // namespace foundation_test
