/*
 * Asks the texture-tag family for a tag's material, answering null when the tag, family or entry
 * is missing.
 */
#include "host/HostTextureTag.h"

#include "host/HostServices.h"
#include "host/abi/TextureTagServices.h"

namespace HostTextureTag {

HostNodeData* Material(const HostNodeData* textureTag) {
  const HostTextureTagServices* family = HostServices().textureTags;
  return textureTag && family && family->Material ? family->Material(textureTag) : nullptr;
}

}  // namespace HostTextureTag
