#pragma once
#include "host/abi/Handles.h"

// Thread family (table word 20). A host thread runs a body on a thread of its own. Stop only asks
// it to stop: it sets the break flag that DefaultBreak answers, and the body sees it through its
// break hook. Every operation given a null handle does nothing and answers 0.
using HostThreadBody = void (*)(void* user);
using HostThreadBreakHook = int (*)(void* user);

struct HostThreadServices {
  HostThreadData* (*Alloc)();                        // not started; null on failure
  void (*Free)(HostThreadData* thread);              // asks a running thread to stop, waits
  // Starts body(user) on a new thread; the break flag is cleared. Answers 0 while it still runs.
  int (*Start)(HostThreadData* thread, HostThreadBody body, HostThreadBreakHook breakHook,
               void* user, int mode, int priority);
  void (*Stop)(HostThreadData* thread);
  void (*Wait)(HostThreadData* thread);              // until the body returned
  int (*IsRunning)(const HostThreadData* thread);
  int (*TestBreak)(HostThreadData* thread);          // the break hook's answer
  int (*DefaultBreak)(const HostThreadData* thread); // whether Stop was asked
};
