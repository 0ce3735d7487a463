#include "host/Thread.h"

#include "host/HostServices.h"
#include "host/abi/ThreadServices.h"

namespace {

// The host calls these with the Thread object as user data.
void RunBody(void* user) {
  try {
    static_cast<Thread*>(user)->Run();
  } catch (...) {
    // A body must not take the host down with an exception; the thread simply ends.
  }
}

int AskBreakHook(void* user) { return static_cast<Thread*>(user)->BreakHook() ? 1 : 0; }

}  // namespace

Thread::Thread() : family_(HostServices().threads), handle_(nullptr) {
  if (family_ && family_->Alloc) handle_ = family_->Alloc();
}

Thread::~Thread() {
  if (!handle_) return;
  family_->Wait(handle_);
  if (!notOwned_) family_->Free(handle_);
}

bool Thread::BreakHook() { return handle_ && family_->DefaultBreak(handle_) != 0; }

bool Thread::Start(int mode, int priority) {
  return handle_ && family_->Start(handle_, RunBody, AskBreakHook, this, mode, priority) != 0;
}

void Thread::Stop() {
  if (handle_) family_->Stop(handle_);
}

void Thread::Wait() {
  if (handle_) family_->Wait(handle_);
}

bool Thread::IsRunning() const { return handle_ && family_->IsRunning(handle_) != 0; }

bool Thread::TestBreak() { return handle_ && family_->TestBreak(handle_) != 0; }
