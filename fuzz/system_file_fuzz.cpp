// Feeds arbitrary bytes to the system file reader, laid over the start of a file-sized image (the first byte
// chooses whether the format word is kept right): a read that succeeds must leave every option in its range (a
// fresh file's 0 stands below option 39's range), and what it read must write back and read again unchanged. A
// crash or a read outside the image is a finding.
#include <cstdint>
#include <cstring>
#include <vector>

#include "src/save_data/system_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    std::vector<uint8_t> image(CSystemData::kImageSize, 0);
    const size_t n = size - 1 < image.size() ? size - 1 : image.size();
    std::memcpy(image.data(), data + 1, n);
    if ((data[0] & 1) != 0) {
        const uint32_t word = kSystemFormatWord;
        std::memcpy(image.data(), &word, 4);
    }
    const size_t offered = (data[0] & 2) != 0 ? image.size() - 1 : image.size();
    CSystemData system;
    if (!system.ReadImage(image.data(), offered)) return 0;
    if (system.m_options[19] > 3 || system.m_options[7] > 200 || (system.m_options[39] != 0 && system.m_options[39] < 50)) __builtin_trap();
    std::vector<uint8_t> again(CSystemData::kImageSize);
    system.WriteImage(again.data());
    CSystemData copy;
    if (!copy.ReadImage(again.data(), again.size())) __builtin_trap();
    if (std::memcmp(copy.m_options, system.m_options, 43) != 0 || copy.m_watched[31] != system.m_watched[31])
        __builtin_trap();
    return 0;
}
