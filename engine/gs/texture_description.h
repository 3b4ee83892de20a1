// The description the device keeps for a texture: its name as loaded.
#pragma once

#include <cstdint>

namespace vqd {

// Minimal for now (waits on the graphics device's texture descriptions): no texture has a name.
inline const char* GetTextureDescription(int32_t /*texture*/) { return nullptr; }

}  // namespace vqd
