// The darts figures: a person standing at the darts machine (the throwing and heat-action figures of each
// player, and the award cut-in's own), a human of the figure kind's model driven through the fixed table of
// fifteen darts motions.
#pragma once

#include <cstdint>

class Human;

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

// Figure kinds: the model of each kind and its motion set (0 male, 1 female).
constexpr int32_t kDartsFigureKinds = 30;
struct DartsFigureKind {
    const char* modelName;
    int32_t motionSet;
};
extern const DartsFigureKind kDartsFigureKindTable[kDartsFigureKinds];
// The body height the figures' humans are made with (centimetres).
constexpr uint16_t kDartsFigureHeight = 170;

class DartsFigure {
public:
    // A figure of a kind standing at a place facing a 16-bit heading; a kind outside the table makes a
    // figure without a human.
    explicit DartsFigure(int32_t kind, const float position[4] = nullptr, int32_t angle = 0);
    ~DartsFigure();
    DartsFigure(const DartsFigure&) = delete;
    DartsFigure& operator=(const DartsFigure&) = delete;

    int32_t GetKind() const { return m_kind; }
    // Plays a table entry: its motion of the figure's set (blended in from the current pose, or cut in at once),
    // its speed, and the entry that follows it; a reversed entry runs backwards from its last frame. An entry
    // outside the table is ignored.
    void PlayMotion(int32_t entry, int32_t blend = 0);
    int32_t GetMotion() const { return m_motion; }
    // The motion id of an entry for this figure's motion set, -1 outside the table.
    int32_t MotionId(int32_t entry) const;
    float GetSpeed() const { return m_speed; }
    int32_t GetNextMotion() const { return m_nextMotion; }
    int32_t IsReversed() const { return m_reversed; }
    void SetVisible(int32_t visible) { m_visible = visible; }
    int32_t IsVisible() const { return m_visible; }
    void SetPosition(const float position[4]);
    void SetAngle(int32_t angle);
    int32_t GetAngle() const;
    void GetPosition(float out[4]) const;
    // The world matrix of a bone (row-major, translation in the last row); the human's own frame while it
    // has no motion.
    void GetBoneMatrix(int32_t bone, float out[16]) const;
    bool IsFemale() const { return m_motionSet == 1; }
    // Every frame from the game: the draw skip of an invisible figure, the entry that follows an ended one,
    // and the motion's speed.
    void Update();
    Human* GetHuman() const { return m_human; }

    // The table's queries.
    static float GetEntrySpeed(int32_t entry);
    static const char* GetEntryName(int32_t entry);
    static int32_t GetEntryMotionId(int32_t entry, int32_t motionSet);
    static const char* GetModelName(int32_t kind);
    static int32_t GetMotionCount() { return kDartsFigureMotions; }

private:
    int32_t m_kind;
    Human* m_human = nullptr;
    int32_t m_motionSet = 0;
    float m_speed = 1.0f;
    int32_t m_visible = 1;
    int32_t m_nextMotion = kNoNextMotion;
    int32_t m_reversed = 0;
    int32_t m_justChanged = 0;
    int32_t m_motion = 0;  // the table entry playing ("Happy", the first pose)
};

}  // namespace MGDarts
