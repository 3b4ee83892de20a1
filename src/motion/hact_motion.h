// Motion::HActMotion: the one motion a heat action installs into an actor's human for its whole length; the
// human set feeds it the node's object motions, one slot per motion file, and poses the actor from the
// selected slot at the element's motion time. Minimal for now: the motion keeps what it was given (its
// files, the selected slot and time, its base matrix, the hand-IK switch) until the motion system builds
// heat-action motions.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace Motion {

class HActMotion {
public:
    HActMotion(const void* model, int32_t slotCount) : m_model(model), m_slotCount(slotCount) {}
    virtual ~HActMotion() = default;
    void Start() { m_started = true; }
    // Adds a motion file at an index (-1 appends); returns its slot, or -1 when the slots are used up.
    int32_t AddMotionFile(const char* path, int32_t index) {
        if (int32_t(m_files.size()) >= m_slotCount) return -1;
        if (index < 0 || index > int32_t(m_files.size())) index = int32_t(m_files.size());
        m_files.insert(m_files.begin() + index, path != nullptr ? path : "");
        return index;
    }
    void SetBaseMatrix(const float* matrix) { std::memcpy(m_base, matrix, sizeof m_base); }
    void SelectSlot(int32_t slot) { m_slot = slot; }
    void SetTime(float seconds) { m_time = seconds; }
    void Evaluate() { ++m_evaluations; }
    void SetHandIK(bool on) { m_handIK = on; }

    const void* m_model;
    int32_t m_slotCount;
    std::vector<std::string> m_files;
    bool m_started = false;
    float m_base[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    int32_t m_slot = -1;
    float m_time = 0.0f;
    int32_t m_evaluations = 0;
    bool m_handIK = true;
};

}  // namespace Motion
