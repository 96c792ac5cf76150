// How a Windows library name becomes a shared object name.
#include <gtest/gtest.h>

#include <string>

#include "kernel/library_names.h"

namespace {

// Runs MapLibraryName over a table of names. Where the expected value is null, the call must
// return false and the output is not looked at; otherwise it must return true and give exactly
// that name.
struct NameCase {
    const char *name;
    const char *expected;  // null: refused
};

class LibraryNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(LibraryNameTest, Maps) {
    std::string out;
    bool ok = zeph::MapLibraryName(GetParam().name, &out);
    if (!GetParam().expected) {
        EXPECT_FALSE(ok) << GetParam().name;
    } else {
        ASSERT_TRUE(ok) << GetParam().name;
        EXPECT_EQ(out, GetParam().expected);
    }
}

// A .dll ending is dropped in any letter case, and the bare name is lowercased and wrapped as lib
// plus .so. Names with a forward slash or an .so extension pass unchanged. Backslashes, drive
// letters and empty names are refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, LibraryNameTest,
    ::testing::Values(NameCase{"ZEPHVEC.DLL", "libzephvec.so"}, NameCase{"zephvec.dll", "libzephvec.so"},
                      NameCase{"ZephVec.Dll", "libzephvec.so"}, NameCase{"ZEPHVEC", "libzephvec.so"},
                      NameCase{"libm.so.6", "libm.so.6"}, NameCase{"/opt/x/libzephvec.so", "/opt/x/libzephvec.so"},
                      NameCase{"./libzephvec.so", "./libzephvec.so"}, NameCase{"C:\\W\\ZEPHVEC.DLL", nullptr},
                      NameCase{"sub\\ZEPHVEC.DLL", nullptr}, NameCase{"C:ZEPHVEC.DLL", nullptr},
                      NameCase{".dll", nullptr}, NameCase{"", nullptr}));

TEST(LibraryName, NullIsRefused) {
    std::string out;
    EXPECT_FALSE(zeph::MapLibraryName(nullptr, &out));
}

}  // namespace
