// Feeds stage camera texts to the camera file's parser: any bytes, with or without a zero byte, parsed into
// the file's fields. A read outside the text or the fields, a leak or a crash is a finding; the point count
// and index must stay within the points the file can hold.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "src/file/file_camera.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 16)) return 0;
    const std::vector<char> text(data, data + size);
    CFileCamera camera(nullptr, 2, kFileLoadAlloc, 0);
    camera.Parse(text.empty() ? nullptr : text.data(), uint32_t(text.size()));
    if (camera.point_count > kCameraFilePoints || camera.point_index >= kCameraFilePoints) __builtin_trap();
    return 0;
}
