// The rider standing in a boat of the chase: a human whose motion the boat drives. Minimal for now (boat-chase
// riders): no human model is made; the rider keeps its motion id, end flags, frame, matrix, position,
// visibility, held object and the blend values of its draw parts, which is all the boats read or write.
#pragma once

#include <cstdint>
#include <cstring>

class reactive_object;

constexpr uint32_t kBcMotionEndFlags = 0xC000;
constexpr int32_t kBcRiderParts = 4;

// The motion of a rider: the id it plays and its state word (end flags 0xC000 once the motion has ended).
struct CMgBcRiderMotion {
    int32_t motionId = 12;
    uint32_t state = 0;
    float frame = 0.0f;
    float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // A new motion starts from its beginning, not ended.
    void SetMotionId(int32_t id) {
        motionId = id;
        state &= ~kBcMotionEndFlags;
        frame = 0.0f;
    }
    void ResetPose(int32_t id) { SetMotionId(id); }
    void SetFrame(float f) { frame = f; }
    void SetMatrix(const float* m) { std::memcpy(matrix, m, sizeof matrix); }
    bool HasEnded() const { return (state & kBcMotionEndFlags) != 0; }
};

class CMgBcHuman {
public:
    CMgBcHuman() = default;
    virtual ~CMgBcHuman() = default;
    void Release() {}
    void SetPosition(const float* p) { std::memcpy(position, p, sizeof position); }
    void SetVisible(int32_t on) { visible = on; }
    void HoldObject(reactive_object* object, int32_t, int32_t) { held = object; }
    // The rider's own step (its attack timing and voices come with the riders).
    void UpdateRider() { ++riderUpdates; }

    CMgBcRiderMotion motion;
    float position[4] = {};
    int32_t visible = 1;
    reactive_object* held = nullptr;
    int32_t riderUpdates = 0;
    // The draw's part list: absent until the model's draw objects exist.
    bool partsReady = true;
    float partBlend[kBcRiderParts][2] = {};
};

class CMgBcHumanPlayer : public CMgBcHuman {};
class CMgBcHumanEnemy : public CMgBcHuman {};
