#include "platform/hostapp/Threads.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/hostapp/HandleAllocation.h"

namespace {

// What the running body and the handle share: the body keeps it alive, so a handle freed from
// its own thread leaves nothing dangling behind.
struct ThreadFlags {
  std::atomic<bool> running{false};
  std::atomic<bool> stopAsked{false};
};

}  // namespace

struct HostThreadData {
  std::shared_ptr<ThreadFlags> flags = std::make_shared<ThreadFlags>();
  std::mutex joinMutex;         // guards thread; held while joining
  std::mutex hookMutex;         // guards hook and user; the body's break tests take it
  std::thread thread;
  HostThreadBreakHook hook = nullptr;
  void* user = nullptr;
};

namespace hostapp {
namespace {

// Joins a finished or running body, unless called from the body itself.
void Join(HostThreadData* t) {
  std::lock_guard<std::mutex> lock(t->joinMutex);
  if (t->thread.joinable() && t->thread.get_id() != std::this_thread::get_id()) t->thread.join();
}

HostThreadData* AllocService() { return NewHandleObject<HostThreadData>(); }

void StopService(HostThreadData* t) {
  if (t) t->flags->stopAsked = true;
}

void WaitService(HostThreadData* t) {
  if (t) Join(t);
}

void FreeService(HostThreadData* t) {
  if (!t) return;
  StopService(t);
  Join(t);
  if (t->thread.joinable()) t->thread.detach();   // freed from its own body
  delete t;
}

int StartService(HostThreadData* t, HostThreadBody body, HostThreadBreakHook hook, void* user,
                 int, int) {
  if (!t || !body) return 0;
  std::lock_guard<std::mutex> joinLock(t->joinMutex);
  if (t->flags->running || t->thread.get_id() == std::this_thread::get_id()) return 0;
  if (t->thread.joinable()) t->thread.join();   // the last run has ended; collect it
  {
    std::lock_guard<std::mutex> hookLock(t->hookMutex);
    t->hook = hook;
    t->user = user;
  }
  t->flags->stopAsked = false;
  t->flags->running = true;
  return NoThrow([&] {
    std::shared_ptr<ThreadFlags> flags = t->flags;
    try {
      t->thread = std::thread([flags, body, user] {
        body(user);
        flags->running = false;
      });
    } catch (...) {
      flags->running = false;
      throw;
    }
    return 1;
  });
}

int IsRunningService(const HostThreadData* t) { return t && t->flags->running ? 1 : 0; }

int DefaultBreakService(const HostThreadData* t) { return t && t->flags->stopAsked ? 1 : 0; }

int TestBreakService(HostThreadData* t) {
  if (!t) return 0;
  HostThreadBreakHook hook;
  void* user;
  {
    std::lock_guard<std::mutex> lock(t->hookMutex);
    hook = t->hook;
    user = t->user;
  }
  return hook ? (hook(user) ? 1 : 0) : DefaultBreakService(t);
}

}  // namespace

const HostThreadServices* ThreadFamily() {
  static const HostThreadServices family = {
      AllocService,     FreeService,      StartService,     StopService,
      WaitService,      IsRunningService, TestBreakService, DefaultBreakService,
  };
  return &family;
}

}  // namespace hostapp
