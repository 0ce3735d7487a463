/*
 * Checks that the host service functions, and the wrappers over them, tolerate a missing object.
 * The first test calls each service family from the table directly with null handles and expects
 * 0, empty text or the given default, with outputs left alone. The second test clears the table,
 * so the wrappers have no services at all. They must then answer false, 0 or empty, and every
 * Alloc must return null.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "host/HostBitmap.h"
#include "host/HostContainer.h"
#include "host/HostFile.h"
#include "host/HostFilename.h"
#include "host/HostSelection.h"
#include "host/HostServices.h"
#include "host/HostString.h"
#include "host/abi/BitmapServices.h"
#include "host/abi/ContainerServices.h"
#include "host/abi/FileServices.h"
#include "host/abi/FilenameServices.h"
#include "host/abi/SelectionServices.h"
#include "host/abi/StringServices.h"
#include "host/abi/ThreadServices.h"
#include "tests/support/HostFixture.h"

namespace {

class NullHandleTest : public HostFixture {};

// Every service given a null handle does nothing and answers 0 or empty.
TEST_F(NullHandleTest, ServicesIgnoreNullHandles) {
  const HostServiceTable& t = HostServices();
  // A real four-byte buffer, so only the null string can make GetCString fail.
  char buffer[4] = "xy";
  EXPECT_EQ(t.strings->SetText(nullptr, "a"), 0);
  // The shared empty string is a valid source, so only the null target can make Copy fail.
  EXPECT_EQ(t.strings->Copy(nullptr, t.strings->empty), 0);
  EXPECT_EQ(t.strings->Append(nullptr, "a"), 0);
  EXPECT_EQ(t.strings->SetNumber(nullptr, 1), 0);
  EXPECT_EQ(t.strings->Equals(nullptr, nullptr), 0);
  EXPECT_EQ(t.strings->Length(nullptr), 0);
  EXPECT_STREQ(t.strings->Text(nullptr), "");
  EXPECT_EQ(t.strings->GetCString(nullptr, buffer, 4, 1), 0);
  t.strings->Free(nullptr);

  double xyz[3] = {1, 2, 3};
  std::int64_t n = 5, d = 6;
  EXPECT_EQ(t.containers->SetInt(nullptr, 1, 1), 0);
  EXPECT_EQ(t.containers->SetContainer(nullptr, 1, t.containers->empty), 0);
  EXPECT_EQ(t.containers->CopyTo(nullptr, t.containers->empty), 0);
  // Getters that take a default return it unchanged, 9 and 2.5 here.
  EXPECT_EQ(t.containers->GetInt(nullptr, 1, 9), 9);
  EXPECT_EQ(t.containers->GetReal(nullptr, 1, 2.5), 2.5);
  EXPECT_EQ(t.containers->GetVector(nullptr, 1, xyz), 0);
  EXPECT_EQ(t.containers->GetTime(nullptr, 1, &n, &d), 0);
  EXPECT_EQ(t.containers->GetText(nullptr, 1, nullptr), 0);
  EXPECT_EQ(t.containers->Remove(nullptr, 1), 0);
  // Out-parameters keep their earlier values: xyz still starts with 1 and n stays 5.
  EXPECT_EQ(xyz[0], 1.0);
  EXPECT_EQ(n, 5);
  t.containers->Free(nullptr);

  EXPECT_EQ(t.filenames->SetText(nullptr, "/a"), 0);
  EXPECT_EQ(t.filenames->SetSuffix(nullptr, "swf"), 0);
  EXPECT_EQ(t.filenames->Concat(nullptr, "res"), 0);
  EXPECT_EQ(t.filenames->FilePart(nullptr, nullptr), 0);
  EXPECT_EQ(t.filenames->SetFile(nullptr, nullptr), 0);
  EXPECT_STREQ(t.filenames->Text(nullptr), "");
  t.filenames->Free(nullptr);

  // With a null file handle, Open returns 0 whatever name, mode and type codes it is given.
  EXPECT_EQ(t.files->Open(nullptr, nullptr, kHostFileWrite, 1, 1, "SWFL", "SWF2"), 0);
  EXPECT_EQ(t.files->WriteBytes(nullptr, "x", 1), 0);
  EXPECT_EQ(t.files->Close(nullptr), 0);
  t.files->Free(nullptr);

  std::uint16_t r = 7, g = 7, b = 7;
  EXPECT_EQ(t.bitmaps->Init(nullptr, 2, 2, 24), 0);
  EXPECT_EQ(t.bitmaps->SetPixel(nullptr, 0, 0, 1, 2, 3), 0);
  EXPECT_EQ(t.bitmaps->GetPixel(nullptr, 0, 0, &r, &g, &b), 0);
  // GetPixel zeroes its outputs on a null bitmap, so the three 7s sum to 0, unlike the container
  // getters, which leave theirs alone.
  EXPECT_EQ(r + g + b, 0);
  EXPECT_EQ(t.bitmaps->Width(nullptr), 0);
  EXPECT_EQ(t.bitmaps->Load(nullptr, nullptr, -1, 0), 0);
  t.bitmaps->Free(nullptr);

  EXPECT_EQ(t.selections->Select(nullptr, 1), 0);
  EXPECT_EQ(t.selections->IsSelected(nullptr, 1), 0);
  EXPECT_EQ(t.selections->CopyTo(nullptr, nullptr), 0);
  EXPECT_EQ(t.selections->Count(nullptr), 0);
  EXPECT_EQ(t.selections->Clear(nullptr), 0);
  t.selections->Free(nullptr);

  // Start returns 0 for a null thread handle.
  EXPECT_EQ(t.threads->Start(nullptr, [](void*) {}, nullptr, nullptr, 1, 1), 0);
  EXPECT_EQ(t.threads->IsRunning(nullptr), 0);
  EXPECT_EQ(t.threads->TestBreak(nullptr), 0);
  EXPECT_EQ(t.threads->DefaultBreak(nullptr), 0);
  // Stop, Wait and Free have no result; the test only needs them to return.
  t.threads->Stop(nullptr);
  t.threads->Wait(nullptr);
  t.threads->Free(nullptr);
}

// Without a host table the wrappers hold null handles and answer false, 0 or empty.
TEST_F(NullHandleTest, WrappersWithoutAHostTable) {
  // Resets the table the fixture set up, so every wrapper made after this point has no services.
  HostResetServiceTable();
  HostString s = HostString::FromCString("text");
  HostFilename f("/a/b.swf");
  HostContainer c;
  EXPECT_EQ(s.Handle(), nullptr);
  EXPECT_FALSE(s.SetCString("x"));
  EXPECT_FALSE(s.Equals(""));
  EXPECT_STREQ(s.CText(), "");
  EXPECT_FALSE(f.SetSuffix("swf"));
  // FilePart of a filename without services yields an empty filename rather than a failure.
  EXPECT_TRUE(f.FilePart().IsEmpty());
  EXPECT_FALSE(c.WriteInt(1, 1));
  // ReadInt falls back to its default, 4 here.
  EXPECT_EQ(c.ReadInt(1, 4), 4);
  EXPECT_FALSE(c.ReadBool(1, false));
  EXPECT_EQ(HostFile::Alloc(), nullptr);
  EXPECT_EQ(HostBitmap::Alloc(), nullptr);
  EXPECT_EQ(HostSelection::Alloc(), nullptr);
}

}  // namespace
