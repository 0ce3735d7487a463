#pragma once
#include "host/abi/ChannelServices.h"
#include "host/abi/DocumentServices.h"
#include "host/abi/MaterialServices.h"
#include "host/abi/NodeServices.h"
#include "host/abi/ObjectServices.h"
#include "host/abi/TagServices.h"
#include "host/abi/TextureTagServices.h"
#include "host/abi/ViewServices.h"

// The service-table families over the scene model.
namespace hostapp {

const HostChannelServices* ChannelFamily();
const HostNodeServices* NodeFamily();
const HostTagServices* TagFamily();
const HostObjectServices* ObjectFamily();
// Also hooks the scene model's modelling commands into the general family.
const HostDocumentServices* DocumentFamily();
const HostMaterialServices* MaterialFamily();
const HostTextureTagServices* TextureTagFamily();
const HostViewServices* ViewFamily();

// Copies a container into a handle the plug-in owns; 0 when `out` takes no writes.
int CopyContainerOut(const HostContainerData& from, HostContainerData* out);

}  // namespace hostapp
