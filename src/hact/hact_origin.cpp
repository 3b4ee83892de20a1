// Where a heat action happens (its origin matrix) and which of its cameras films it.
#include <cmath>
#include <cstring>

#include "src/hact/hact_manager.h"
#include "src/hact/hact_play_data.h"
#include "src/hact/hact_table.h"
#include "src/wanderer/random15.h"

namespace {
namespace hact_origin {

// translation(position) x rotation(heading) in row-vector form: rows 0-2 the turned axes, row 3 the place.
void PlaceMatrix(float* m, const float* position, int32_t heading) {
    const float a = static_cast<float>(heading & 0xFFFF) * (6.2831853f / 65536.0f);
    const float c = std::cos(a), s = std::sin(a);
    std::memset(m, 0, 16 * sizeof(float));
    m[0] = c;
    m[2] = -s;
    m[5] = 1.0f;
    m[8] = s;
    m[10] = c;
    m[12] = position[0];
    m[13] = position[1];
    m[14] = position[2];
    m[15] = 1.0f;
}

}  // namespace hact_origin
}  // namespace

uint32_t CHActPlayData::GetCameraCount() const { return m_tev.HeaderWord(kTevWordCameras); }

void CHActPlayData::SetCamera(int32_t index) {
    cameraIndex = index;
    chosenCameraIndex = index;
}

namespace {
namespace hact_origin {
// The row's fixed camera replaces every rule when its flag is set.
bool FixedCamera(const HActEntry* entry, int32_t* index) {
    if (entry == nullptr || (entry->flags & kHActEntryFixedCamera) == 0) return false;
    *index = entry->fixedCameraIndex;
    return true;
}
}  // namespace hact_origin
}  // namespace

void CHActPlayData::ChooseCameraPlain() {
    int32_t fixed = 0;
    if (hact_origin::FixedCamera(m_entry, &fixed)) return SetCamera(fixed);
    if (cameraIndex >= 0) return;
    const uint32_t count = GetCameraCount();
    const int32_t x = Random15();
    // Every heat action has a camera; a file without one keeps "none" rather than dividing by zero.
    if (count == 0) return;
    SetCamera(static_cast<int32_t>(((static_cast<uint32_t>(x) >> 4) & 0x7FFu) % count));
}

void CHActPlayData::ChooseCameraLast() {
    int32_t fixed = 0;
    if (hact_origin::FixedCamera(m_entry, &fixed)) return SetCamera(fixed);
    const uint32_t count = GetCameraCount();
    if (count != 0) SetCamera(static_cast<int32_t>(count - 1));
}

void CHActPlayData::ChooseCameraByRangeMask(uint8_t mask) {
    int32_t fixed = 0;
    if (hact_origin::FixedCamera(m_entry, &fixed)) return SetCamera(fixed);
    const uint32_t count = GetCameraCount();
    auto excluded = [mask](uint32_t i) { return i < 8 && (mask & (1u << (7 - i))) != 0; };
    uint32_t remaining = 0;
    for (uint32_t i = 0; i < count; ++i)
        if (!excluded(i)) ++remaining;
    if (remaining == 0) return SetCamera(0);
    const uint32_t pick = (static_cast<uint32_t>(Random15()) >> 4) % remaining;
    for (uint32_t i = 0, seen = 0; i < count; ++i) {
        if (excluded(i)) continue;
        if (seen++ == pick) return SetCamera(static_cast<int32_t>(i));
    }
}

void CHActPlayData::PlaceOrigin() {
    const int32_t mode = m_entry != nullptr ? m_entry->originMode : -1;
    switch (mode) {
        case 6: {
            hact_origin::PlaceMatrix(originMatrix, m_entry->fixedPosition, m_entry->fixedHeading);
            originMode = 5;
            ChooseCameraPlain();
            break;
        }
        case 7: {
            if (m_manager != nullptr)
                hact_origin::PlaceMatrix(originMatrix, m_manager->m_requestPosition, m_manager->m_requestHeading);
            originMode = 6;
            ChooseCameraPlain();
            break;
        }
        default:
            // The actor and range rules need the performer's fighter and its ranges; without them the origin
            // stays the identity and the camera is chosen at the start of play.
            break;
    }
}
