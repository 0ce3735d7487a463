#pragma once
#include <cstddef>
#include <cstdint>
#include "host/abi/Handles.h"

// General services (table word 1): memory, console, files on disk, busy state, timer, message
// box, plug-in registration, identities, status bar, special events, modelling commands and the
// active document.
struct HostGeneralServices {
  void* (*Alloc)(std::size_t size);            // null on failure; 0 bytes are asked as 1
  void (*Free)(void* block);                   // null does nothing
  void (*ConsolePrint)(const char* text);      // one line per call
  int (*FileExists)(const HostFilenameData* name);
  void (*SetBusy)(int state);                  // 3 while an export runs, 2 at its end
  std::int32_t (*MillisecondTimer)();
  int (*MessageBox)(const char* text, int kind);   // the kinds and answers below
  int (*RegisterPlugin)(int type, int id, const HostStringData* name, const void* record,
                        int recordSize);
  void (*NewIdPair)(std::int32_t* lo, std::int32_t* hi);
  void (*StatusClear)();
  void (*StatusPercent)(int percent);
  void (*StatusText)(const char* text);
  void (*StatusActivity)();
  void (*PostEvent)(int id, std::intptr_t a, std::intptr_t b);
  int (*ModellingCommand)(int command, HostDocumentData* document, HostNodeData* object);
  HostDocumentData* (*ActiveDocument)();
};

// Message box kinds, and the answers of a yes/no question (0 when no box could be shown).
constexpr int kHostMessageInfo = 0;
constexpr int kHostMessageYesNo = 36;
constexpr int kHostAnswerYes = 6;
constexpr int kHostAnswerNo = 7;
