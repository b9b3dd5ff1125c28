#include "game/net/stream_buffer.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace bkm {
namespace {

std::vector<uint8_t> Sequence(size_t n, uint8_t start = 0) {
  std::vector<uint8_t> v(n);
  std::iota(v.begin(), v.end(), start);
  return v;
}

TEST(StreamBufferTest, NewBufferIsEmptyWithFullCapacity) {
  StreamBuffer b;
  EXPECT_TRUE(b.HasStorage());
  EXPECT_EQ(b.Used(), 0u);
  EXPECT_EQ(b.FreeSpace(), 65536u);
}

TEST(StreamBufferTest, WriteIsAllOrNothing) {
  StreamBuffer b;
  std::vector<uint8_t> big(65536 - 10);
  uint32_t written = 0;
  ASSERT_EQ(b.Write(big.data(), static_cast<uint32_t>(big.size()), &written), 1);
  EXPECT_EQ(written, big.size());
  auto eleven = Sequence(11);
  written = 99;
  EXPECT_EQ(b.Write(eleven.data(), 11, &written), 0);
  EXPECT_EQ(written, 99u) << "a refused write reports nothing";
  EXPECT_EQ(b.Used(), big.size());
  EXPECT_EQ(b.Write(eleven.data(), 10), 1);
  EXPECT_EQ(b.FreeSpace(), 0u);
}

TEST(StreamBufferTest, ShortReadTakesWhatWasThere) {
  StreamBuffer b;
  auto five = Sequence(5, 1);
  b.Write(five.data(), 5);
  uint8_t out[8] = {};
  uint32_t taken = 0;
  EXPECT_EQ(b.Read(out, 8, &taken), 0);
  EXPECT_EQ(taken, 5u);
  EXPECT_EQ(b.Used(), 0u);
  EXPECT_EQ(std::vector<uint8_t>(out, out + 5), five);
}

TEST(StreamBufferTest, BytesStraddlingTheEndComeBackWholeAndInOrder) {
  StreamBuffer b;
  // Walk the positions round the ring in odd steps, so reads and writes cross
  // the storage end at many different offsets.
  uint8_t next = 0;
  uint8_t expect = 0;
  for (int round = 0; round < 200; ++round) {
    auto chunk = Sequence(997, next);
    next = static_cast<uint8_t>(next + 997);
    ASSERT_EQ(b.Write(chunk.data(), 997), 1);
    std::vector<uint8_t> out(997);
    ASSERT_EQ(b.Read(out.data(), 997), 1);
    for (uint8_t v : out) ASSERT_EQ(v, expect++) << "round " << round;
  }
}

TEST(StreamBufferTest, RewindPutsBackReadsAndKeepsLaterWrites) {
  StreamBuffer b;
  auto first = Sequence(6, 10);
  b.Write(first.data(), 6);
  b.SetMark();
  uint8_t out[6];
  b.Read(out, 4);
  auto later = Sequence(3, 50);
  b.Write(later.data(), 3);
  b.RewindToMark();
  EXPECT_EQ(b.Used(), 9u);
  std::vector<uint8_t> all(9);
  ASSERT_EQ(b.Read(all.data(), 9), 1);
  EXPECT_EQ(all, (std::vector<uint8_t>{10, 11, 12, 13, 14, 15, 50, 51, 52}));
}

TEST(StreamBufferTest, RewindAfterReadingAWholeRingPutsItAllBack) {
  StreamBuffer b;
  auto full = Sequence(65536);
  b.Write(full.data(), 65536);
  b.SetMark();
  std::vector<uint8_t> out(65536);
  ASSERT_EQ(b.Read(out.data(), 65536), 1);
  b.RewindToMark();
  EXPECT_EQ(b.Used(), 65536u);
}

TEST(StreamBufferTest, RewindWithoutMarkOrAfterClearDoesNothing) {
  StreamBuffer b;
  auto four = Sequence(4);
  b.Write(four.data(), 4);
  uint8_t out[2];
  b.Read(out, 2);
  b.RewindToMark();
  EXPECT_EQ(b.Used(), 2u);
  b.SetMark();
  b.Read(out, 2);
  b.ClearMark();
  b.RewindToMark();
  EXPECT_EQ(b.Used(), 0u);
}

TEST(StreamBufferTest, AllocateEmptiesAndReleaseFrees) {
  StreamBuffer b;
  auto four = Sequence(4);
  b.Write(four.data(), 4);
  ASSERT_EQ(b.Allocate(), 1);
  EXPECT_EQ(b.Used(), 0u);
  b.Release();
  EXPECT_FALSE(b.HasStorage());
  EXPECT_EQ(b.Write(four.data(), 4), 0);
  uint8_t out[4];
  EXPECT_EQ(b.Read(out, 4), 0);
}

}  // namespace
}  // namespace bkm
