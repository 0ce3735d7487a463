/*
 * Forwards tag queries to the tag family. Each call checks the tag, the family and the entry, and
 * otherwise answers 0, false or an unfilled container.
 */
#include "host/HostTag.h"

#include "host/HostServices.h"
#include "host/abi/TagServices.h"

namespace {
const HostTagServices* Family() { return HostServices().tags; }
}  // namespace

namespace HostTag {

HostContainer Data(const HostNodeData* tag) {
  HostContainer data;
  if (tag && Family() && Family()->Data) Family()->Data(tag, data.Handle());
  return data;
}

std::int32_t PluginId(const HostNodeData* tag) {
  return tag && Family() && Family()->PluginId ? Family()->PluginId(tag) : 0;
}

bool Selection(const HostNodeData* tag, HostSelection& out) {
  // The host writes the indices into out's handle; only its nonzero answer becomes true.
  return tag && Family() && Family()->Selection && Family()->Selection(tag, out.Handle()) != 0;
}

}  // namespace HostTag
