// Runs arbitrary bytes as a club hostess's saved record through every field it is read by: a read outside
// the 72 bytes is a finding.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "src/minigame/01Cabaret/cabaret_records.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < HostessSaveRecord::kBytes) return 0;
    // Exactly one record's bytes, so that any overrun is seen.
    std::vector<uint8_t> bytes(data, data + HostessSaveRecord::kBytes);
    HostessSaveRecord r(bytes.data());
    volatile uint64_t sink = 0;
    sink = sink + uint64_t(r.Affection()) + uint64_t(r.MaxAffection()) + r.PresentMask() + r.SeenMask() + r.Flags() +
           r.RumourMask() + r.Image() + r.Costume() + r.CostumeColour() + r.AccessoryMask() + r.VisitCount() +
           r.TotalSpent() + r.LastPresent() + r.LastImageChoice() + r.UsedImageMask() + r.ImageCountdown();
    r.SetVisitCount(r.VisitCount() + 1);
    r.Set(kHostessDressPending);
    r.SetLastPresent(uint16_t(r.LastPresent() + 1));
    return 0;
}
