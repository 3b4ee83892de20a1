// The darts figures (the throwing and heat-action figures of each player). Minimal for now (darts figures,
// waiting on the human character models): a figure keeps its kind, visibility, place and heading and picks
// its motions from the darts motion table, but has no human body yet (the model names are not given), so a
// motion never ends and its hand is the place it stands at.
#pragma once

#include <cstdint>

namespace MGDarts {

// The darts motions of a figure: name, motion id of the male and of the female set, speed, the entry that
// follows when it ends (kNoNextMotion none) and whether it plays backwards.
struct DartsFigureMotion {
    const char* name;
    int32_t male, female;
    float speed;
    int32_t next;
    bool reversed;
};
constexpr int32_t kNoNextMotion = 16;
constexpr int32_t kDartsFigureMotions = 15;
constexpr DartsFigureMotion kDartsFigureMotionTable[kDartsFigureMotions] = {
    {"Happy", 3250, 3245, 1.0f, 0, false},          {"Sad", 3251, 3246, 1.0f, 1, false},
    {"ThrowF", 3252, 3247, 1.0f, kNoNextMotion, false}, {"ThrowKamae", 3253, 3248, 1.0f, 3, false},
    {"ThrowStart", 3254, 3249, 1.0f, 3, false},     {"ThrowF01", 4736, 4736, 1.5f, 6, false},
    {"ThrowF02", 4737, 4737, 1.0f, 6, false},       {"ThrowF03Slow", 4738, 4738, 1.0f, 14, false},
    {"ThrowF03Normal", 4738, 4738, 1.5f, 14, false}, {"ThrowF03Fast", 4738, 4738, 2.0f, 14, false},
    {"ThrowF01Rev", 4736, 4736, 1.5f, 3, true},     {"ThrowSlow", 3252, 3247, 1.0f, 14, false},
    {"ThrowNormal", 3252, 3247, 1.5f, 14, false},   {"ThrowFast", 3252, 3247, 2.0f, 14, false},
    {"Stand", 3254, 3249, 0.1f, kNoNextMotion, false},
};

// Figure kinds of the male motion set stand at another throw line offset than the female ones.
class DartsFigure {
public:
    explicit DartsFigure(int32_t kind) : m_kind(kind) {}
    int32_t GetKind() const { return m_kind; }
    // Chooses a table entry: its speed (-1 for a reversed entry, which starts from its last frame), the entry
    // that follows and the motion id of the figure's set. An entry outside the table is ignored.
    void PlayMotion(int32_t entry) {
        if (entry < 0 || entry >= kDartsFigureMotions) return;
        const DartsFigureMotion& m = kDartsFigureMotionTable[entry];
        m_motion = entry;
        m_speed = m.reversed ? -1.0f : m.speed;
        m_reversed = m.reversed ? 1 : 0;
        m_nextMotion = m.next;
        m_justChanged = 1;
    }
    int32_t GetMotion() const { return m_motion; }
    // The motion id of an entry for this figure's motion set, -1 outside the table.
    int32_t MotionId(int32_t entry) const {
        if (entry < 0 || entry >= kDartsFigureMotions) return -1;
        return IsFemale() ? kDartsFigureMotionTable[entry].female : kDartsFigureMotionTable[entry].male;
    }
    float GetSpeed() const { return m_speed; }
    int32_t GetNextMotion() const { return m_nextMotion; }
    int32_t IsReversed() const { return m_reversed; }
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
    // Kinds 4-9 and 15-20 (the hostesses) use the female motion set.
    bool IsFemale() const { return (m_kind >= 4 && m_kind <= 9) || (m_kind >= 15 && m_kind <= 20); }
    void Update() { m_justChanged = 0; }

private:
    int32_t m_kind;
    int32_t m_motion = 3;
    int32_t m_visible = 1;
    int32_t m_angle = 0;
    float m_position[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float m_speed = 1.0f;
    int32_t m_nextMotion = kNoNextMotion;
    int32_t m_reversed = 0;
    int32_t m_justChanged = 0;
};

}  // namespace MGDarts
