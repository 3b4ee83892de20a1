// Feeds arbitrary bytes to the player start points "player_pos.bin": the image is checked and converted (or
// refused), and when accepted every entry is read and looked up by name. The bytes sit in an allocation of
// exactly their size: a read or write outside it is a finding.
#include <cstdint>
#include <cstring>
#include <memory>

#include "src/file/file_player_pos.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 18)) return 0;
    std::unique_ptr<uint8_t[]> bytes(new uint8_t[size > 0 ? size : 1]);
    if (size > 0) std::memcpy(bytes.get(), data, size);
    CFilePlayerPos file("player_pos.bin", 2u, 1u, 0);
    if (file.Convert(bytes.get(), uint32_t(size))) {
        volatile float sum = 0;
        for (uint32_t n = 0; n < file.GetCount(); ++n) {
            const PlayerPosEntry* e = file.GetEntry(int32_t(n));
            sum = sum + e->position[0] + e->second[2];
            if (const char* name = e->Name()) (void)file.FindByName(name);
        }
    }
    return 0;
}
