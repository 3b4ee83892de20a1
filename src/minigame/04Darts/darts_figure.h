// The darts figures (the throwing and heat-action figures of each player).
// Minimal for now (darts figures and award movies): a figure keeps its kind, visibility, motion, place and
// heading, and answers its hand with the place it stands at; the movie player plays nothing.
#pragma once

#include <cstdint>

namespace MGDarts {

// Figure kinds of the male motion set stand at another throw line offset than the female ones.
class DartsFigure {
public:
    explicit DartsFigure(int32_t kind) : m_kind(kind) {}
    int32_t GetKind() const { return m_kind; }
    void PlayMotion(int32_t entry) { m_motion = entry; }
    int32_t GetMotion() const { return m_motion; }
    void SetVisible(int32_t visible) { m_visible = visible; }
    int32_t IsVisible() const { return m_visible; }
    void SetPosition(const float position[4]) {
        for (int32_t i = 0; i < 4; ++i) m_position[i] = position[i];
    }
    void SetAngle(int32_t angle) { m_angle = angle; }
    int32_t GetAngle() const { return m_angle; }
    const float* GetPosition() const { return m_position; }
    // The world matrix of a bone (row-major, translation in the last row).
    void GetBoneMatrix(int32_t /*bone*/, float out[16]) const {
        for (int32_t i = 0; i < 16; ++i) out[i] = i % 5 == 0 ? 1.0f : 0.0f;
        for (int32_t i = 0; i < 3; ++i) out[12 + i] = m_position[i];
    }
    bool IsFemale() const { return false; }
    void Update() {}

private:
    int32_t m_kind;
    int32_t m_motion = 3;
    int32_t m_visible = 1;
    int32_t m_angle = 0;
    float m_position[4] = {0.0f, 0.0f, 0.0f, 1.0f};
};

}  // namespace MGDarts
