// The save-data object: the game data record and the rest of what a save holds, 126,112 bytes as the save
// files and input recordings carry it. Minimal for now: the object is its byte image, copied out and back
// whole through the two image operations.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

class CSaveData {
public:
    static constexpr size_t kImageSize = 126112;

    CSaveData() { std::memset(m_image, 0, sizeof(m_image)); }

    // Writes the object's image (kImageSize bytes).
    void WriteImage(void* out) const { std::memcpy(out, m_image, kImageSize); }
    // Takes an image written by WriteImage; false (and nothing changed) for any other size.
    bool ReadImage(const void* image, size_t size) {
        if (image == nullptr || size != kImageSize) return false;
        std::memcpy(m_image, image, kImageSize);
        return true;
    }
    void CopyFrom(const CSaveData& other) { std::memcpy(m_image, other.m_image, kImageSize); }
    // Writes the save slot of a kind (0 or 1). Minimal for now: the kinds written are kept, in order.
    void WriteSlot(int32_t kind, int32_t /*flag*/) { m_slotWrites.push_back(kind); }

    uint8_t m_image[kImageSize];
    std::vector<int32_t> m_slotWrites;
};

// The live save data; null until the save system exists.
inline CSaveData* g_pSaveData = nullptr;
