// An in-memory stand-in for the host's file reads and seeks, linked into the
// probe tests in place of the real services.  It logs every call so a test
// can check the exact sequence of reads and seeks, and it can fail a chosen
// read.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace foundation_test {

struct FakeFile {
    std::vector<uint8_t> bytes;
    int64_t pos = 0;
    std::vector<std::string> log;  // "read N = R", "seek OFFSET ORIGIN = R"
    int failRead = -1;             // index of the read call that returns -1
    int reads = 0;
};

constexpr int32_t kFakeHandle = 77;

// The file that handle kFakeHandle reads; null: every call fails.
void UseFakeFile(FakeFile *file);

}  // namespace foundation_test
