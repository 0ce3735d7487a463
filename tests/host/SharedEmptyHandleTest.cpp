/*
 * Checks what string, filename and container wrappers do when host allocation fails: each takes
 * its family's shared empty handle from the service table. Tests make wrappers under
 * FailAllAllocations and then reset the faults, so later writes can fail only because of the empty
 * handle. The shared handle refuses writes, reads as empty or default, works as an argument and is
 * never freed. A copy made without memory gets the shared handle instead of sharing the source's.
 * The last test sweeps allocation failures through one write-and-read round trip.
 */
#include <gtest/gtest.h>

#include "host/HostContainer.h"
#include "host/HostFilename.h"
#include "host/HostGeneral.h"
#include "host/HostServices.h"
#include "host/HostString.h"
#include "host/abi/ContainerServices.h"
#include "host/abi/FilenameServices.h"
#include "host/abi/StringServices.h"
#include "platform/hostapp/Memory.h"
#include "tests/support/AllocationSweep.h"
#include "tests/support/HostFixture.h"

namespace {

// Wrappers made while the host has no memory hold their family's shared empty handle.
class SharedEmptyHandleTest : public HostFixture {
 protected:
  // Shorthands for the service families, whose empty members the wrappers' handles are compared
  // against.
  const HostStringServices* strings() const { return HostServices().strings; }
  const HostFilenameServices* filenames() const { return HostServices().filenames; }
  const HostContainerServices* containers() const { return HostServices().containers; }
};

TEST_F(SharedEmptyHandleTest, FailedAllocationGivesTheSharedEmptyHandle) {
  hostapp::FailAllAllocations();
  const HostString s;
  const HostFilename f;
  const HostContainer c;
  EXPECT_EQ(s.Handle(), strings()->empty);
  EXPECT_EQ(f.Handle(), filenames()->empty);
  EXPECT_EQ(c.Handle(), containers()->empty);
}

TEST_F(SharedEmptyHandleTest, WritesAreRefusedAndReadsAreEmpty) {
  hostapp::FailAllAllocations();
  HostString s;
  HostFilename f;
  HostContainer c;
  // Faults are reset, so the writes below have memory and can fail only because the handle is the
  // shared empty one.
  hostapp::ResetAllocationFaults();

  EXPECT_FALSE(s.SetCString("text"));
  EXPECT_FALSE(s.Append("more"));
  EXPECT_FALSE(s.Assign(HostString::FromCString("copy")));
  EXPECT_STREQ(s.CText(), "");
  EXPECT_EQ(s.Length(), 0);

  EXPECT_FALSE(f.SetText("/tmp/movie.swf"));
  EXPECT_FALSE(f.Concat("res"));
  EXPECT_FALSE(f.SetSuffix("swf"));
  EXPECT_TRUE(f.IsEmpty());

  EXPECT_FALSE(c.WriteInt(1000, 1));
  // Even a container argument made with memory cannot be written into the shared empty container.
  EXPECT_FALSE(c.WriteContainer(1008095, HostContainer()));
  EXPECT_EQ(c.ReadInt(1000, 7), 7);
  EXPECT_FALSE(c.Contains(1000));
  EXPECT_STREQ(c.ReadText(1).CText(), "");
}

TEST_F(SharedEmptyHandleTest, EmptyHandleIsAcceptedAsAnArgument) {
  hostapp::FailAllAllocations();
  const HostString emptyText;
  const HostFilename emptyName;
  const HostContainer emptyContainer;
  hostapp::ResetAllocationFaults();

  HostContainer c;
  EXPECT_TRUE(c.WriteText(5, emptyText));
  // The empty text is stored as an entry and reads back with length 0.
  EXPECT_EQ(c.ReadText(5).Length(), 0);
  EXPECT_TRUE(c.WriteContainer(6, emptyContainer));
  // Reading the stored empty container back gives a wrapper with a non-null handle.
  EXPECT_TRUE(c.ReadContainer(6).Handle() != nullptr);
  ASSERT_TRUE(c.WriteInt(1, 1));
  EXPECT_TRUE(emptyContainer.CopyTo(c)) << "copying the empty container empties the target";
  EXPECT_FALSE(c.Contains(1));

  HostString s = HostString::FromCString("kept");
  // Assigning the empty string clears s, which was made with memory, so the write succeeds.
  EXPECT_TRUE(s.Assign(emptyText));
  EXPECT_STREQ(s.CText(), "");
  EXPECT_TRUE(HostFilename("/a/b.swf").SetDirectory(emptyName));
  // The empty filename names no existing file.
  EXPECT_FALSE(HostFileExists(emptyName.Handle()));
}

TEST_F(SharedEmptyHandleTest, DestroyingAWrapperNeverFreesIt) {
  // Live allocation count before the loop; destroying wrappers that hold the shared handle must
  // leave it unchanged.
  const std::int64_t live = hostapp::LiveAllocations();
  hostapp::FailAllAllocations();
  for (int i = 0; i < 3; ++i) {
    HostString s;
    HostFilename f;
    HostContainer c;
    // Moving from a wrapper that holds the shared handle is covered as well.
    HostString moved(std::move(s));
  }
  hostapp::ResetAllocationFaults();
  EXPECT_EQ(hostapp::LiveAllocations(), live);
  // Still the same usable object after all those wrappers were destroyed.
  EXPECT_EQ(strings()->Length(strings()->empty), 0);
  EXPECT_EQ(containers()->GetInt(containers()->empty, 1, 3), 3);
  EXPECT_STREQ(filenames()->Text(filenames()->empty), "");
}

TEST_F(SharedEmptyHandleTest, CopiesMadeWithoutMemoryAreEmptyNotShared) {
  HostString original = HostString::FromCString("text");
  hostapp::FailAllAllocations();
  // The copy cannot allocate, so it gets the shared empty handle and original keeps its text.
  HostString copy(original);
  hostapp::ResetAllocationFaults();
  EXPECT_EQ(copy.Handle(), strings()->empty);
  EXPECT_STREQ(original.CText(), "text");
}

// Every allocation of a settings-like round trip fails in turn: each time the values come through
// whole or read as the defaults, and nothing is left behind (the sanitizer build checks leaks).
TEST_F(SharedEmptyHandleTest, EveryAllocationFailingInTurn) {
  // Arm and Disarm bound the part of each run in which the sweep's injected failure can land.
  SweepAllocationFailures([&](AllocationStep& step) {
    step.Arm();
    // Any write may fail here; every one is still made, as a caller that ignores them would.
    HostContainer settings;
    bool written = settings.WriteInt(1000, 1);
    written = settings.WriteText(1008, HostString::FromCString("/out/film.swf")) && written;
    HostContainer data;
    written = data.WriteContainer(1008095, settings) && written;
    const HostContainer read = data.ReadContainer(1008095);
    const HostString path = read.ReadText(1008);
    step.Disarm();
    // Whether this run hit a failure decides which set of checks applies.
    const bool failed = step.Failed();
    if (failed) {
      // The failure may land anywhere in the chain, so each value either arrives whole or reads as
      // its default: an empty path, an absent int.
      EXPECT_TRUE(path.Equals("/out/film.swf") || path.IsEmpty());
      EXPECT_TRUE(read.ReadInt(1000) == 1 || !read.Contains(1000));
    } else {
      // With no failure, every write succeeded and both values make the round trip.
      EXPECT_TRUE(written);
      EXPECT_TRUE(path.Equals("/out/film.swf"));
      EXPECT_EQ(read.ReadInt(1000), 1);
    }
  });
}

}  // namespace
