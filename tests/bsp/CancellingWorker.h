#pragma once
#include <functional>

#include "export/ConvThread.h"

// A worker thread that runs a piece of shape building as its body, so that the building's cancel
// tests reach a running thread. It counts those tests and answers yes from the `cancelFrom`-th
// on (never when 0), as a worker asked to stop keeps answering.
class CancellingWorker : public ConvThread {
 public:
  std::function<void(const ExportSettings*)> body;
  int cancelFrom = 0;
  int tests = 0;

  bool BreakHook() override {
    ++tests;
    return cancelFrom > 0 && tests >= cancelFrom;
  }
  void Run() override { body(&settings); }

  // Runs body on the worker's thread and waits for it.
  static int RunOnWorker(std::function<void(const ExportSettings*)> body, int cancelFrom) {
    auto* worker = new CancellingWorker;
    worker->settings.worker = worker;
    worker->body = std::move(body);
    worker->cancelFrom = cancelFrom;
    int tests = -1;
    if (worker->Start(1, 1)) {
      worker->Wait();
      tests = worker->tests;
    }
    delete worker;
    return tests;
  }
};
