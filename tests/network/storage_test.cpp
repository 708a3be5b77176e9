// The storage areas: zero at start, indexed from 1, matrices column by column.

#include "network/storage.h"

#include <cstdint>

#include <gtest/gtest.h>

#include "support/bits.h"

namespace lf {
namespace {

using test::bits;

// Every test leaves the storage as the program finds it at start.
class StorageTest : public ::testing::Test {
 protected:
  // Runs after each test, even one that failed, because the storage is global and outlives the
  // fixture. Clearing here and not before a test lets the first test to run see the storage's own
  // initial state.
  void TearDown() override { clear_storage(); }
};

// Counts the entries whose bits are not all zero (a -0 part counts).
int nonzero_entries() {
  int count = 0;
  // A float comparison would take -0 for zero, so the bits are tested. Joining both parts with OR
  // makes a complex entry count once, however many of its parts are set.
  const auto complex_nonzero = [](const Complex& z) { return (bits(z.re) | bits(z.im)) != 0; };
  for (int i = 1; i <= kMaxBus; ++i) {
    for (int j = 1; j <= kMaxBus; ++j) {
      count += complex_nonzero(c1.ybus(i, j));
      count += bits(c10.yr(i, j)) != 0;
      count += bits(c10.yi(i, j)) != 0;
    }
    count += complex_nonzero(c4.sg(i)) + complex_nonzero(c4.sc(i));
    count += complex_nonzero(c5.vo(i)) + complex_nonzero(c6.v(i));
    count += c12.itip(i) != 0;
    count += bits(cq.qrk(i)) != 0;
  }
  for (int l = 1; l <= kMaxLine; ++l) {
    count += c2.pl(l) != 0;
    count += c2.ql(l) != 0;
    count += complex_nonzero(c2a.ysh(l)) + complex_nonzero(c2a.zl(l));
  }
  count += c7.inte != 0;
  count += bits(c7.pbase) != 0;
  return count;
}

TEST_F(StorageTest, EveryEntryStartsAtPositiveZero) {
  EXPECT_EQ(nonzero_entries(), 0);
}

TEST_F(StorageTest, ClearStorageResetsEveryEntry) {
  const Complex minus_zero{-0.0f, -0.0f};
  for (int i = 1; i <= kMaxBus; ++i) {
    for (int j = 1; j <= kMaxBus; ++j) {
      c1.ybus(i, j) = minus_zero;
      c10.yr(i, j) = -0.0f;
      c10.yi(i, j) = 1.0f;
    }
    c4.sg(i) = c4.sc(i) = c5.vo(i) = c6.v(i) = minus_zero;
    c12.itip(i) = 2;
    cq.qrk(i) = -0.0f;
  }
  for (int l = 1; l <= kMaxLine; ++l) {
    // Starts at 1, so no entry is given a zero that the count would miss.
    c2.pl(l) = c2.ql(l) = l;
    c2a.ysh(l) = c2a.zl(l) = minus_zero;
  }
  c7.inte = 3;
  c7.pbase = 100.0f;
  // Three matrices, six arrays by bus, four by line and two scalars: with both capacities 15 that
  // is 675 + 90 + 60 + 2 = 827. An array added to nonzero_entries() must be filled above and added
  // here too.
  EXPECT_EQ(nonzero_entries(), 3 * kMaxBus * kMaxBus + 6 * kMaxBus + 4 * kMaxLine + 2);
  clear_storage();
  EXPECT_EQ(nonzero_entries(), 0);
}

TEST_F(StorageTest, MatricesAreStoredColumnByColumnFromOne) {
  const Complex* first = &c1.ybus(1, 1);
  for (int j = 1; j <= kMaxBus; ++j) {
    for (int i = 1; i <= kMaxBus; ++i) {
      // The row index varies fastest: with 15 rows, entry (2, 3) lies 1 + 15 * 2 = 31 elements
      // after (1, 1).
      const std::ptrdiff_t offset = (i - 1) + kMaxBus * (j - 1);
      EXPECT_EQ(&c1.ybus(i, j) - first, offset) << i << ", " << j;
      EXPECT_EQ(&c10.yr(i, j) - &c10.yr(1, 1), offset) << i << ", " << j;
      EXPECT_EQ(&c10.yi(i, j) - &c10.yi(1, 1), offset) << i << ", " << j;
    }
  }
  // Writing through one index touches that entry only.
  c1.ybus(2, 3) = Complex{1.0f, 2.0f};
  // Relies on the storage being zero when the test begins; a write that spilled into another
  // counted entry would raise the count.
  EXPECT_EQ(nonzero_entries(), 1);
  EXPECT_EQ(c1.ybus(2, 3), (Complex{1.0f, 2.0f}));
}

TEST_F(StorageTest, ArraysAreContiguousFromOneToTheirCapacity) {
  for (int i = 2; i <= kMaxBus; ++i) {
    EXPECT_EQ(&c5.vo(i) - &c5.vo(i - 1), 1);
    EXPECT_EQ(&c12.itip(i) - &c12.itip(i - 1), 1);
  }
  for (int l = 2; l <= kMaxLine; ++l) {
    EXPECT_EQ(&c2.pl(l) - &c2.pl(l - 1), 1);
    EXPECT_EQ(&c2a.zl(l) - &c2a.zl(l - 1), 1);
  }
  c2.ql(kMaxLine) = 7;
  cq.qrk(kMaxBus) = 0.5f;
  EXPECT_EQ(nonzero_entries(), 2);
}

TEST_F(StorageTest, IndexOutsideTheCapacityAbortsInCheckedBuilds) {
#ifdef NDEBUG
  GTEST_SKIP() << "indices are checked only in builds without NDEBUG";
#else
  // This style runs the test binary afresh for each death test instead of continuing from a bare
  // fork.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The pattern is a regular expression matched against the child's stderr, hence the escaped
  // dots. The abort happens in that child, so this process carries on to the next check.
  EXPECT_DEATH(c1.ybus(kMaxBus + 1, 1), "index 16 outside 1\\.\\.15");
  EXPECT_DEATH(c1.ybus(1, 0), "index 0 outside 1\\.\\.15");
  EXPECT_DEATH(c10.yi(0, 1), "index 0 outside 1\\.\\.15");
  EXPECT_DEATH(c5.vo(0), "index 0 outside 1\\.\\.15");
  EXPECT_DEATH(c2.pl(kMaxLine + 1), "index 16 outside 1\\.\\.15");
#endif
}

}  // namespace
}  // namespace lf
