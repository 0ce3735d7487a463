/*
 * Forwards each bitmap operation to the service family that made its handle. The constructor and
 * destructor are private, so bitmaps come only from Alloc and go only through Free. Free deletes
 * the bitmap, which hands the handle back to that family, and then nulls the caller's pointer.
 */
#include "host/HostBitmap.h"

#include "host/HostServices.h"
#include "host/OwnedHandle.h"
#include "host/abi/BitmapServices.h"

HostBitmap* HostBitmap::Alloc() {
  // The factory wraps whatever family and handle NewWrappedHandle gives it.
  return NewWrappedHandle(HostServices().bitmaps, [](auto family, auto handle) {
    return new HostBitmap(family, handle);
  });
}

void HostBitmap::Free(HostBitmap*& bitmap) {
  delete bitmap;
  bitmap = nullptr;
}

HostBitmap::~HostBitmap() { family_->Free(handle_); }

bool HostBitmap::Init(std::int32_t width, std::int32_t height, std::int32_t depth) {
  return family_->Init(handle_, width, height, depth) != 0;
}

std::int32_t HostBitmap::Width() const { return family_->Width(handle_); }

std::int32_t HostBitmap::Height() const { return family_->Height(handle_); }

bool HostBitmap::Clear(int r, int g, int b) { return family_->Clear(handle_, r, g, b) != 0; }

bool HostBitmap::SetPixel(std::int32_t x, std::int32_t y, int r, int g, int b) {
  return family_->SetPixel(handle_, x, y, r, g, b) != 0;
}

bool HostBitmap::GetPixel(std::int32_t x, std::int32_t y, std::uint16_t& r, std::uint16_t& g,
                          std::uint16_t& b) const {
  // The host writes the channels through pointers to the caller's references.
  return family_->GetPixel(handle_, x, y, &r, &g, &b) != 0;
}

bool HostBitmap::Load(const HostFilename& name, std::int32_t frame, int flags) {
  // A filename holding no handle fails here, before the host is asked.
  return name.Handle() && family_->Load(handle_, name.Handle(), frame, flags) != 0;
}
