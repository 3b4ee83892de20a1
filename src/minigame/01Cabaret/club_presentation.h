// What the club-visit manager asks of the visit's presentation: the scene actors' motions, looks and talk
// emotions, the hand and table props, the club camera, light sets and screen effect, the voices and the
// ambience, the receipt and the gaze test.
#pragma once

namespace vqd {
struct cgs_model;
}

#include <cstddef>
#include <cstdint>

#include "src/minigame/01Cabaret/club_gaze.h"

class CActCabaretManager;
class Human;
namespace Motion {
struct MotionRecord;
}
struct CabaretVisitBill;

// ---- scene actors: motions, looks and talk emotions
void CabaretBuildMotionTable(CActCabaretManager& m);
void CabaretFreeMotionTable(CActCabaretManager& m);
// The scale of a scene actor: the men 1.0, the hostesses their height class's scale in the greeting and 0.89
// in every other scene.
float CabaretActorScale(bool woman, int32_t scene, int32_t heightClass);
// The frames before its end at which a scene motion is started again: the end frame of the motion's first
// blend event (type 1, kinds 3, 4, 9, 10); 0 for none and for an endless motion.
int32_t CabaretRestartLead(const Motion::MotionRecord* record);
// A script's look for an actor role: eye (weight, yaw, pitch) or head (yaw, pitch); a non-zero look is held
// against motion changes, a zero one releases the hold.
void CabaretSetScriptEyeLook(CActCabaretManager& m, int32_t role, int32_t weight, int32_t yaw, int32_t pitch);
void CabaretSetScriptHeadLook(CActCabaretManager& m, int32_t role, int32_t yaw, int32_t pitch);

// The manager flags a frame of an actor's motion sets (the pour and wipe of the help hostess, the waiter's
// ashtray change) and the cut-in it asks for: returns the new flag word; cutIn becomes 7 from frame 50 of
// the ashtray change, and returning is set from frame 370 once the cut-in is on.
constexpr uint32_t kCabaretCarryGlass = 0x8000;
constexpr uint32_t kCabaretAshtrayFlags = 0x10000 | 0x20000 | 0x40000 | 0x80000;
uint32_t CabaretMotionEventFlags(uint32_t flags, int32_t motionIndex, float frame, int32_t& cutIn, bool& returning,
                                 bool& showSecondAshtray);
// The flags a scene start sets for the help hostess's and waiter's motions.
uint32_t CabaretSceneEventFlags(int32_t scene, int32_t talkCounter);

// A hostess's talk gesture: nothing while she pours, wipes or changes the ashtray (motions 32, 33, 36)
// unless forced; the name goes through the club's motion rules when a visit runs, as it is otherwise.
class Human;
void PlayCabaretGesture(CActCabaretManager* m, Human* human, const char* motionName, bool force);

// ---- props
// The glass colour of an ordered menu item: items 385-395 give 0-10, any other 4.
int32_t CabaretGlassColour(int32_t item);
// The hand props (left, right) an actor's current motion index asks for; kinds 24 = none.
void CabaretChooseHandProps(int32_t role, int32_t motionIndex, int32_t frame, bool seated, int32_t club,
                            int32_t& left, int32_t& right);
// The fill level of the glasses for a scene and talk counter.
float CabaretGlassFill(int32_t scene, int32_t talkCounter);
// The 4x4 frame (row layout) of an anchor at the position with the 16-bit heading, moved by (x, y, z) along
// its local axes and turned by the extra 16-bit angle about its vertical axis.
void CabaretAnchorFrame(const float position[3], int32_t heading, float x, float y, float z, int32_t turn,
                        float out[16]);
void CabaretRemoveHandProps(CActCabaretManager& m);
// Destroys the liquids of the two table glasses.
void CabaretDestroyGlassEffects(CActCabaretManager& m);
// A bone's world frame (row layout: the bone's model matrix, then the human's world matrix); false when the
// human, its motion or the bone is missing.
bool CabaretBoneWorld(Human* human, const char* boneName, float out[16]);
// Scales the three axis rows to unit length.
void CabaretNormaliseFrame(float m[16]);
// Takes (and gives back) one use of the reactive-object files of each of the 23 prop kinds.
void CabaretRequestPropResources();
void CabaretReleasePropResources();
// Asks the cloth of the hostess and the help hostess to start from rest in their new pose.
void CabaretResetHostessCloth(CActCabaretManager& m);
// One table prop's model at a slot transform in a scene pass; the number of part groups asked for.
int32_t CabaretDrawTableModel(const vqd::cgs_model* model, const float matrix[16], int32_t pass);

// ---- camera, light sets and screen effect
void CabaretRegisterCamera(CActCabaretManager& m);
void CabaretRemoveCamera(CActCabaretManager& m);
void CabaretStopScreenEffect(CActCabaretManager& m);
// A starting talk's camera takes the manager camera's eye, target and field of view, free to move, unblended.
void CabaretHandViewToTalkCamera(CActCabaretManager& m);
// Sets a camera's eye and target (fourth components cleared). A pair with a component that is not finite,
// or an eye on the target, would leave the camera without a view: it keeps eye (0, 0.5, 2) and target
// (0, 0, 0) instead.
class CCameraBase;
void SetCameraEyeTarget(CCameraBase* camera, const float eye[3], const float target[3]);
// The light file set of a scene camera set-up (0: none).
int32_t CabaretLightSetOfSetup(int32_t setup);

// One set-up's view and the blends between them.
struct CabaretCameraView {
    float eye[3] = {};
    float target[3] = {};
    float fovDegrees = 0.0f;
};
CabaretCameraView CabaretBlendViews(const CabaretCameraView& a, const CabaretCameraView& b, float t);
// 0.5 - cos(x * 180 degrees) / 2.
float CabaretSmoothStep(float x);
// The blend of a timed pan after timer frames over a pair whose duration (frames) is given; -1 when the
// pair never pans (duration 0 or less).
float CabaretPanBlend(float timer, float durationFrames, bool eased);

// ---- voices and ambience
// The voice sheet of a protagonist or hostess; 0 when there is none.
uint32_t CabaretProtagonistSheet(int32_t protagonist);
uint32_t CabaretHostessSheet(int32_t hostess);
// The club's ambience stream; nullptr for a stage that is none of the three clubs.
const char* CabaretAmbienceStream(int32_t club);
void CabaretLoadFreeHostessVoice(CActCabaretManager& m, int32_t hostess);
void CabaretReleaseVoices(CActCabaretManager& m);
bool CabaretAreCueSheetsLoaded(const CActCabaretManager& m);
bool CabaretIsAmbiencePlaying(const CActCabaretManager& m);
void CabaretStopAmbience(CActCabaretManager& m, int32_t fadeFrames);

// ---- receipt
// The five amounts: set charge, nomination fee, food and drink plus food, service charge, their sum.
void CabaretReceiptAmounts(const CabaretVisitBill& bill, int32_t (&rows)[5]);
// A row's label; row 0 with the discount flag set is the discount text naming the set charge.
void CabaretReceiptLabel(int32_t row, bool discount, char* out, size_t size);
// Whether the receipt is wanted in this frame.
bool CabaretReceiptWanted(int32_t scene, bool talkOpen, bool fadeRunning, bool billPaid, bool moneyRolling);
