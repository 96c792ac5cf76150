// MulDiv as the module sees it: the same table runs against the platform
// stand-in and, in the Windows build, against the real system.
#include <gtest/gtest.h>

#include <climits>

#include "zephwin.h"

namespace {

struct MulDivCase {
    int a, b, c, expected;
};

class MulDivTest : public ::testing::TestWithParam<MulDivCase> {};

TEST_P(MulDivTest, RoundsHalvesAwayFromZeroAndFailsWithMinusOne) {
    const MulDivCase &k = GetParam();
    EXPECT_EQ(MulDiv(k.a, k.b, k.c), k.expected) << k.a << " * " << k.b << " / " << k.c;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MulDivTest,
    ::testing::Values(
        // exact halves go away from zero, whatever carries the sign
        MulDivCase{10, 3, 4, 8}, MulDivCase{-10, 3, 4, -8}, MulDivCase{10, -3, 4, -8},
        MulDivCase{10, 3, -4, -8}, MulDivCase{-10, -3, -4, -8}, MulDivCase{-10, -3, 4, 8},
        MulDivCase{1, 1, 2, 1}, MulDivCase{-1, 1, 2, -1},
        // otherwise to the nearest
        MulDivCase{7, 1, 3, 2}, MulDivCase{8, 1, 3, 3}, MulDivCase{-8, 1, 3, -3},
        MulDivCase{1, 1, 3, 0}, MulDivCase{0, 5, 7, 0},
        // the product needs 64 bits
        MulDivCase{INT_MAX, INT_MAX, INT_MAX, INT_MAX}, MulDivCase{1 << 20, 1 << 20, 1 << 10, 1 << 30},
        MulDivCase{INT_MAX, -1, 1, -INT_MAX}, MulDivCase{-INT_MAX, 1, 1, -INT_MAX},
        // zero divisor and overflow
        MulDivCase{1, 1, 0, -1}, MulDivCase{0, 0, 0, -1}, MulDivCase{INT_MAX, 2, 1, -1},
        MulDivCase{INT_MIN, -1, 1, -1}, MulDivCase{INT_MIN, 2, 1, -1},
        // a result of -2^31 counts as an overflow too, though it would fit
        MulDivCase{INT_MIN, 1, 1, -1}, MulDivCase{INT_MIN, -1, -1, -1},
        MulDivCase{INT_MIN, 3, 3, -1}, MulDivCase{INT_MIN, 1, 2, INT_MIN / 2},
        MulDivCase{INT_MAX, INT_MAX, 1, -1}));

}  // namespace
