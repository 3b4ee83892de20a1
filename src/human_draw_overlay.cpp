// The overlay operations of a person's draw that the effect elements use: the face record of its
// information, and overlay sets taken into a channel slot of the first part.
#include <cmath>
#include <cstring>

#include "src/face_table.h"
#include "src/file/file_human_mesh.h"
#include "src/human_draw.h"
#include "src/human_draw_object.h"
#include "src/human_info.h"

const uint8_t* CHumanDraw::GetFaceRecord() const {
    const human_draw::CHumanInfo* info = m_info;
    if (info == nullptr || info->faceIndex == 0xFFFF || info->faceRecords == nullptr) return nullptr;
    if (info->faceIndex >= info->faceRecordCount) return nullptr;
    return info->faceRecords + size_t(info->faceIndex) * 32;
}

int32_t CHumanDraw::ApplyOverlay(int32_t slot, void* set) {
    if (m_first == nullptr || slot < 0 || uint32_t(slot) >= kHumanFaceSlots) return 0;
    m_first->SetChannelData(uint32_t(slot), set);
    if (set == nullptr || (slot != 17 && slot != 19)) return 1;
    const auto* b = static_cast<const uint8_t*>(set);
    const uint32_t count = FaceTableCount(set);
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* e = b + kFaceTableHeaderBytes + size_t(i) * kFaceRecordBytes;
        int32_t tag;
        float t[2];
        std::memcpy(&tag, e + 96, 4);
        std::memcpy(t, e + 80, 8);
        if (tag != kFaceNodeLimit) continue;
        // Truncated into the 16-bit offsets; values beyond their range are held at its ends.
        for (int k = 0; k < 2; ++k)
            m_overlayOffsets[k] = int16_t(std::fmax(-32768.0f, std::fmin(32767.0f, std::trunc(t[k]))));
    }
    return 1;
}

void CHumanDraw::ClearOverlay(int32_t slot) {
    if (m_first == nullptr || slot < 0 || uint32_t(slot) >= kHumanFaceSlots) return;
    m_first->SetChannelData(uint32_t(slot), nullptr);
}
