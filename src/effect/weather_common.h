// What the weather actions share: 4x4 matrices in row layout (a point is a row vector on the left,
// translation in row 3) with the local operations of the volume builds, the shared 15-bit generator read
// as r = x / 32767, the current camera and the stage's rain area, the shelter boxes of the stage's kind-8
// ranges, and the choice of the frame's winning parameter request.
#pragma once

#include <cstdint>

class CCameraBase;
class CActionStage;
class CActWeatherRequestManager;
namespace stage {
class CStageRain;
}

namespace weather {

constexpr float kDegreesToAngle16 = 182.04445f;  // 65536 / 360
constexpr float kByteToUnit = 0.003922f;          // the alpha words' factor (not 1/255 exactly)
// The built-in vertex-colour stage pair the plain weather draws use, and the full-screen vertex stage.
constexpr uint16_t kColorVertexShader = 1;
constexpr uint16_t kColorPixelShader = 1;
constexpr uint16_t kScreenVertexShader = 6;

void MatIdentity(float* m);
// out = a · b (out may be a or b).
void MatMul(float* out, const float* a, const float* b);
// Local operations: the new matrix applies the operation to a vertex before m does (m = op · m).
void MatPreTranslate(float* m, float x, float y, float z);
void MatPreScale(float* m, float x, float y, float z);
void MatPreRotateY16(float* m, int32_t angle);
void MatPreRotateZ16(float* m, int32_t angle);
void MatPreRotateQuat(float* m, const float* q);
// Row-vector point (w = 1) and direction (w = 0) transforms, three components written.
void MatPoint(float* out, const float* m, float x, float y, float z);
void MatDir(float* out, const float* m, float x, float y, float z);
// The inverse; false (out = identity) for a singular or non-finite matrix.
bool MatInvert(float* out, const float* in);

// One step of the shared 15-bit generator: the new state, and that state / 32767.
int32_t StepRaw();
float Step();
// The unit value the generator gives `steps` steps on from its state, without moving it.
float Peek(int32_t steps);

// The current camera (null without a camera manager or camera); its eye and look-at point.
CCameraBase* CurrentCamera();
// The stage action and its rain area (null without a stage).
CActionStage* StageAction();
stage::CStageRain* StageRain();
// The stage's rain area says it rains at p (false without a stage or rain area).
bool IsRainingAt(const float* p);
// The stage's rain area says p is under one of its cover boxes.
bool IsInBlocker(const float* p);

// Up to 16 shelter boxes, each kept inverted with its centre.
struct WeatherShelters {
    static constexpr uint32_t kCapacity = 16;
    float inverse[kCapacity][16] = {};
    float centre[kCapacity][4] = {};
    uint32_t count = 0;
    WeatherShelters();
    // Rebuilds the boxes from the stage ranges that hold a kind-8 item (flat boxes are skipped).
    void Collect();
    // Adds one box (translate · rotate · scale); false when full or the box is flat.
    bool Add(const float* position, const float* quaternion, const float* extents);
    // p moved by margin toward each box centre lies in [-1, 1]^3 of that box.
    bool IsSheltered(const float* p, float margin) const;
};

// The winning request of the frame (greatest start time; on equal start times the one queued later): its
// block is copied over `block` (at most blockBytes of it, the rest left as the caller set it) and every
// slot is cleared. False when none was pending.
bool TakeRequest(CActWeatherRequestManager& manager, void* block, uint32_t blockBytes);

// A float taken to a whole number: truncated toward 0, saturated at the ends of the 32-bit range, 0 for NaN
// (record values can be anything).
int32_t SaturatingInt(float value);

// The action manager's frame time in seconds per frame (1/60 at normal speed, longer when the game runs
// faster; 0 without a manager). Spreads and wind drifts given per second take it; the frame step does not.
float ManagerFrameTime();

}  // namespace weather
