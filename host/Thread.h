#pragma once
#include "host/HostMemory.h"
#include "host/abi/Handles.h"

struct HostThreadServices;

// A body run on a host thread. The host calls the object's BreakHook whenever the body tests for
// a break, and Run as the body. Stop only asks: it sets the flag the default BreakHook answers.
// A derived class whose Run may still be going when it is destroyed must Wait in its own
// destructor, since by the time ~Thread waits the derived part is gone.
class Thread : public HostAllocated {
 public:
  Thread();                                    // creates the host thread object, not started
  virtual ~Thread();                           // waits for a running body, releases the handle

  virtual bool BreakHook();                    // the host's default: whether Stop was asked
  virtual void Run() = 0;

  [[nodiscard]] bool Start(int mode, int priority);          // false without a host thread or while running
  void Stop();
  void Wait();
  bool IsRunning() const;
  bool TestBreak();                            // BreakHook's answer, through the host

  HostThreadData* Handle() const { return handle_; }
  // A thread marked not owned leaves its host object to whoever made it.
  void SetNotOwned(bool notOwned) { notOwned_ = notOwned; }
  bool IsNotOwned() const { return notOwned_; }

 private:
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;
  const HostThreadServices* family_;   // the family the handle came from
  HostThreadData* handle_;
  bool notOwned_ = false;
};
