/*
 * Checks HostContainer, a store of typed values under integer keys. A write replaces the value
 * under its key together with its type. Each typed read gives a default when its key is missing or
 * holds another type, and containers stored inside others are independent copies. EveryType builds
 * the shared sample, one value of each type under keys 1 to 7, for the round-trip, default and
 * CopyTo tests.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "host/HostContainer.h"
#include "tests/support/HostFixture.h"

namespace {

class HostContainerTest : public HostFixture {};

// One value of each type, under keys 1..7.
HostContainer EveryType() {
  // Returned by value, so each test gets its own container.
  HostContainer c;
  EXPECT_TRUE(c.WriteInt(1, -5));
  EXPECT_TRUE(c.WriteFloat(2, 0.25));
  EXPECT_TRUE(c.WriteBool(3, true));
  EXPECT_TRUE(c.WriteVector(4, DVector(1.5, -2.0, 3.0)));
  EXPECT_TRUE(c.WriteText(5, HostString::FromCString("movie.swf")));
  EXPECT_TRUE(c.WriteTime(6, 7, 12));
  HostContainer nested;
  EXPECT_TRUE(nested.WriteInt(1000, 1));
  EXPECT_TRUE(c.WriteContainer(7, nested));
  return c;
}

TEST_F(HostContainerTest, EveryTypeReadsBackAsWritten) {
  const HostContainer c = EveryType();
  EXPECT_EQ(c.ReadInt(1), -5);
  EXPECT_EQ(c.ReadFloat(2), 0.25);
  EXPECT_TRUE(c.ReadBool(3));
  const DVector v = c.ReadVector(4);
  EXPECT_EQ(v.x, 1.5);
  EXPECT_EQ(v.y, -2.0);
  EXPECT_EQ(v.z, 3.0);
  // The vector's values are exact in float, so the float read can be compared exactly.
  const FVector f = c.ReadFVector(4);
  EXPECT_EQ(f.x, 1.5f);
  EXPECT_EQ(f.y, -2.0f);
  EXPECT_STREQ(c.ReadText(5).CText(), "movie.swf");
  std::int64_t numerator = 0, denominator = 0;
  ASSERT_TRUE(c.ReadTime(6, numerator, denominator));
  EXPECT_EQ(numerator, 7);
  EXPECT_EQ(denominator, 12);
  EXPECT_EQ(c.ReadContainer(7).ReadInt(1000), 1);
}

// Each reader, given a missing key and then every key of another type, answers its default.
TEST_F(HostContainerTest, ReadsOfMissingKeysOrOtherTypesGiveTheDefault) {
  const HostContainer c = EveryType();
  struct Reader {
    const char* name;
    std::int32_t ownKey;
    std::function<bool(std::int32_t key)> givesDefault;
  };
  // Each reader checks its own default against every key but its own; the bool reader asks with
  // both true and false as default, so a stored bool of either value could not pass as a default.
  const Reader readers[] = {
      {"int", 1, [&](std::int32_t k) { return c.ReadInt(k, 42) == 42; }},
      {"real", 2, [&](std::int32_t k) { return c.ReadFloat(k, 4.5) == 4.5; }},
      {"bool", 3, [&](std::int32_t k) { return c.ReadBool(k, true) && !c.ReadBool(k, false); }},
      {"vector", 4,
       [&](std::int32_t k) {
         const DVector v = c.ReadVector(k, DVector(9, 8, 7));
         return v.x == 9 && v.y == 8 && v.z == 7;
       }},
      {"text", 5, [&](std::int32_t k) { return c.ReadText(k).Length() == 0; }},
      {"time", 6,
       [&](std::int32_t k) {
         std::int64_t n = 3, d = 4;
         return !c.ReadTime(k, n, d) && n == 3 && d == 4;
       }},
      {"container", 7, [&](std::int32_t k) { return !c.ReadContainer(k).Contains(1000); }},
  };
  for (const Reader& r : readers) {
    // Key 99 is never written.
    EXPECT_TRUE(r.givesDefault(99)) << r.name << " of a missing key";
    for (std::int32_t key = 1; key <= 7; ++key) {
      if (key != r.ownKey) {
        EXPECT_TRUE(r.givesDefault(key)) << r.name << " of key " << key;
      }
    }
  }
}

TEST_F(HostContainerTest, NestedContainersAreCopiedNotShared) {
  HostContainer inner;
  ASSERT_TRUE(inner.WriteInt(1000, 1));
  HostContainer outer;
  ASSERT_TRUE(outer.WriteContainer(1008095, inner));
  // WriteContainer stored a copy, so later writes to inner do not reach it.
  ASSERT_TRUE(inner.WriteInt(1000, 2));  // the stored copy does not follow
  EXPECT_EQ(outer.ReadContainer(1008095).ReadInt(1000), 1);

  HostContainer read = outer.ReadContainer(1008095);
  ASSERT_TRUE(read.WriteInt(1000, 3));   // nor does the stored one follow a read copy
  EXPECT_EQ(outer.ReadContainer(1008095).ReadInt(1000), 1);

  // The copy constructor copies nested containers too; removing the key from outer leaves copy's
  // nested value in place.
  HostContainer copy(outer);
  outer.Remove(1008095);
  EXPECT_EQ(copy.ReadContainer(1008095).ReadInt(1000), 1);

  ASSERT_TRUE(copy.WriteContainer(1, copy));     // a container may store a copy of itself
  // Key 1 holds copy as it was before key 1 was written, which still has the nested value under
  // 1008095.
  EXPECT_EQ(copy.ReadContainer(1).ReadContainer(1008095).ReadInt(1000), 1);
}

TEST_F(HostContainerTest, WritingReplacesTheValueAndItsType) {
  HostContainer c;
  ASSERT_TRUE(c.WriteInt(1, 5));
  ASSERT_TRUE(c.WriteText(1, HostString::FromCString("now text")));
  EXPECT_EQ(c.ReadInt(1, -1), -1);
  EXPECT_STREQ(c.ReadText(1).CText(), "now text");
}

TEST_F(HostContainerTest, CopyToReplacesEveryValueAndRemoveDropsOne) {
  HostContainer target;
  ASSERT_TRUE(target.WriteInt(50, 1));
  // CopyTo empties the target first, so key 50, absent from the source, is gone.
  ASSERT_TRUE(EveryType().CopyTo(target));
  EXPECT_FALSE(target.Contains(50));
  EXPECT_EQ(target.ReadInt(1), -5);
  // Remove answers true only when the key was present.
  EXPECT_TRUE(target.Remove(1));
  EXPECT_FALSE(target.Remove(1));
  EXPECT_FALSE(target.Contains(1));
  EXPECT_TRUE(target.Contains(2));
}

TEST_F(HostContainerTest, TimeWithoutDenominatorIsRefused) {
  HostContainer c;
  // A zero denominator is refused and nothing is stored.
  EXPECT_FALSE(c.WriteTime(1, 1, 0));
  EXPECT_FALSE(c.Contains(1));
}

}  // namespace
