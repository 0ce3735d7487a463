#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/abi/GeneralServices.h"

// The general family of the host's service table, and the host-side state behind the parts of
// it that are not kept elsewhere (message box answers, registered plug-ins, identities).
namespace hostapp {

const HostGeneralServices* GeneralFamily();

// How the message box answers. The default prints the text and answers 0 (No).
using MessageBoxHandler = std::function<int(const std::string& text, int kind)>;
void SetMessageBoxHandler(MessageBoxHandler handler);

struct Registration {
  int type = 0;
  int id = 0;
  std::string name;
  std::vector<void*> record;  // the record's pointer-sized words
};
const std::vector<Registration>& Registrations();
void ClearRegistrations();

// The active document, as the general family hands it out; set by the scene loader.
using ActiveDocumentSource = std::function<HostDocumentData*()>;
void SetActiveDocumentSource(ActiveDocumentSource source);

// Modelling commands are answered by the scene model.
using ModellingHandler = std::function<int(int command, HostDocumentData*, HostNodeData*)>;
void SetModellingHandler(ModellingHandler handler);

}  // namespace hostapp
