/*
 * Forwards file operations to the service family that made the handle. Files come only from Alloc
 * and leave only through Free. Free's delete hands the handle back to that family, abandoning any
 * write that was not closed.
 */
#include "host/HostFile.h"

#include "host/HostServices.h"
#include "host/OwnedHandle.h"
#include "host/abi/FileServices.h"

HostFile* HostFile::Alloc() {
  return NewWrappedHandle(HostServices().files, [](auto family, auto handle) {
    return new HostFile(family, handle);
  });
}

void HostFile::Free(HostFile*& file) {
  delete file;
  file = nullptr;
}

HostFile::~HostFile() { family_->Free(handle_); }

bool HostFile::Open(const HostFilename& name, int mode, int option, int byteOrder,
                    const char* type, const char* creator) {
  // A filename holding no handle fails here, before the host is asked.
  return name.Handle() &&
         family_->Open(handle_, name.Handle(), mode, option, byteOrder, type, creator) != 0;
}

bool HostFile::WriteBytes(const void* data, std::int64_t size) {
  return family_->WriteBytes(handle_, data, size) != 0;
}

bool HostFile::Close() { return family_->Close(handle_) != 0; }
