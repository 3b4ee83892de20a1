// Feeds arbitrary bytes to the caption table "caption.bin" as its loader's data hook sees them: the image is
// checked and converted (or refused), and when accepted the scenario manager evaluates every caption's
// condition and applies its flag items. The bytes sit in an allocation of exactly their size: a read or write
// outside it is a finding.
#include <cstdint>
#include <cstring>
#include <memory>

#include "src/file/file_caption.h"
#include "src/mission/scenario_manager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 18)) return 0;
    std::unique_ptr<uint8_t[]> bytes(new uint8_t[size > 0 ? size : 1]);
    if (size > 0) std::memcpy(bytes.get(), data, size);
    CScenarioManager manager;
    auto* file = new CFileCaption("caption.bin", 2u, 1u, 0);
    file->externalBuffer = true;
    file->buffer = bytes.get();
    file->size = uint32_t(size);
    file->result = 1;
    file->OnLoaded(uint32_t(size), 1, 0);
    manager.files[2] = file;
    (void)manager.FindCaption();
    for (uint32_t n = 0; n < file->GetCount() && n < 256; ++n) manager.ApplyCaptionFlags(int32_t(n));
    return 0;
}
