// Hands a fuzz input to a file loader the way the file manager finishes a read: the loader takes the bytes
// in place (its buffer is not its own) and runs its completion, parse included, with no file system.
#pragma once

#include <cstdint>
#include <vector>

#include "src/file/file_base.h"

template <class Loader>
void DeliverLoadedBytes(Loader& loader, std::vector<uint8_t>& bytes) {
    loader.externalBuffer = true;
    loader.buffer = bytes.empty() ? nullptr : bytes.data();
    CFileBase::OnLoadComplete(&loader, static_cast<uint32_t>(bytes.size()), 1, 0);
}
