/*
 * Builds the sixteen lanes and keeps the scenery ones busy with replayed throws; the player's lane
 * is created, drawn and torn down here but not stepped. After CLaneManager::Create has run and the
 * capture pack is ready, UpdateOtherLanes gives an idle lane in use a capture pair, and
 * CLane::Update carries it through one or two balls until FinishFrame marks the lane idle again.
 * The progress between calls lives in the lane's play data and in its recorder's status.
 */
#include "src/minigame/07Bowling/bowling_lane.h"

#include "src/entity/entity.h"
#include "src/minigame/07Bowling/bowling_helpers.h"
#include "src/mission/mt_random.h"

namespace mng_bowling {

namespace {

constexpr float kLaneX = 0.07722f;
// Lanes come in pairs 3.6 apart: the steps between neighbours alternate between 1.926 and 1.674.
// Lane 7, the player's, lies at -13.437.
constexpr float kLaneOriginZ[kLaneCount] = {-26.163f, -24.237f, -22.563f, -20.637f, -18.963f, -17.037f, -15.363f, -13.437f,
                                      -11.763f, -9.837f,  -8.163f,  -6.237f,  -4.563f,  -2.637f,  -0.963f,  0.963f};
constexpr float kFrameStep = 1.0f / 60.0f;

bool IsLane(int32_t i) { return i >= 0 && i < kLaneCount; }

// Takes the pointer by reference so that it ends up null, which lets a second Release pass over
// it.
void DestroyEntity(CGeometryObject*& object) {
    if (object == nullptr) return;
    UnregisterBowlingBody(*object);
    delete object;
    object = nullptr;
}

}  // namespace

Float4 GetLanePosition(int32_t i) { return IsLane(i) ? Float4{kLaneX, 0.0f, kLaneOriginZ[i], 0.0f} : Float4{}; }

Float4 GetSetterPosition(int32_t i) { return IsLane(i) ? GetLanePosition(i) + Float4{18.57278f, 0.5f, 0, 0} : Float4{}; }

Float4 GetRakePosition(int32_t i) { return IsLane(i) ? GetLanePosition(i) + Float4{18.09778f, 0.7f, 0, 0} : Float4{}; }

// Odd lane i shares its pair number with lane i + 1. Lanes 1 and 2 both get pair 1, giving z =
// -23.63137 and 3.6 - 26.75615 = -23.15615, so both stand between the two lanes' origins at
// -24.237 and -22.563.
Float4 GetEndModelPosition(int32_t i) {
    if (!IsLane(i)) return Float4{};
    const float pair = float((i + 1) / 2);
    const float e = i % 2 == 0 ? pair * 3.6f - 26.75615f : (pair - 1.0f) * 3.6f - 23.63137f;
    return Float4{17.8518f, 0.57494f, e, 0.0f};
}

// ---- one lane

CLane::CLane() = default;

CLane::~CLane() { Release(); }

// The end model pointers are overwritten without a check, so a lane that was already created needs
// Release first. The result is that of the recorder's creation alone.
int32_t CLane::Create(int32_t i) {
    laneIndex = i;
    // The deck machines are part of the lane.
    RegisterBowlingBody(rake, "mng_bowling::CBowlingRake");
    RegisterBowlingBody(setter, "mng_bowling::CBowlingSetter");
    ballSet.CreateBalls();
    // Even lanes use models 110 and 111, odd lanes 120 and 121.
    const int32_t modelBase = i % 2 == 0 ? 110 : 120;
    for (int32_t k = 0; k < 2; ++k) {
        endModels[k] = new CGeometryObject(modelBase + k, 0);
        RegisterBowlingBody(*endModels[k], "mng_bowling::CGeometryObject");
        endModels[k]->SetPosition(GetEndModelPosition(i));
    }
    EnableEndModel(0);
    pinSet.CreatePins(i == kPlayerLaneIndex ? 1 : 0);
    const int32_t ok = recorder.CreateRecorders(1);
    recorder.SetLane(i);
    recorder.SetBallSet(&ballSet);
    recorder.SetPinSet(&pinSet);
    // The machines rest at the lane's places and the setter works this lane's pins.
    if (ok != 0) PlaceDeckMachines(rake, setter, &pinSet, GetLanePosition(i));
    setter.pinSet = &pinSet;
    return ok;
}

// The rake and the setter are members of the lane, so they are only unregistered; the end models
// were allocated by Create and are deleted as well.
void CLane::Release() {
    UnregisterBowlingBody(rake);
    UnregisterBowlingBody(setter);
    for (CGeometryObject*& m : endModels) DestroyEntity(m);
    ballSet.DestroyBalls();
    pinSet.DestroyPins();
}

void CLane::EnableEndModel(int32_t which) {
    for (int32_t k = 0; k < 2; ++k)
        if (endModels[k] != nullptr) endModels[k]->SetGeometryEnabled(k == which ? 1 : 0);
}

// Every throw after the first shows the second model, so index 2 gives the same picture as index
// 1.
void CLane::ShowEndModel(int32_t throwIndex) {
    endModelThrow = throwIndex;
    EnableEndModel(throwIndex == 0 ? 0 : 1);
}

// A nonzero flag only marks the lane; its first frame starts later, from UpdateOtherLanes, once
// the play data is idle.
void CLane::SetInUse(int32_t flag) {
    inUse = flag;
    if (flag != 0) return;
    // An empty lane shows a full rack with the rake board down.
    setter.SetDeckMode(2, kFullRack);
    rake.SetDeckMode(4);
    setter.Finish();
    rake.Finish();
}

void CLane::ShowDeck(int32_t enabled, int32_t shown) {
    setter.SetGeometryEnabled(enabled);
    rake.SetGeometryEnabled(enabled);
    setter.SetGeometryShown(shown);
    rake.SetGeometryShown(shown);
}

// Only the pointers of the pair are kept, so the captures must stay alive until the frame has
// finished.
void CLane::StartCapturedFrame(const CCaptureThrowPair& pair) {
    play.idle = 0;
    play.phase = 0;
    play.settled = 0;
    play.oneBall = pair.oneBall;
    play.first = pair.first;
    play.second = pair.second;
    recorder.AttachCapture(pair.first);
    recorder.PreparePlayback();
}

void CLane::FinishFrame() {
    EnableEndModel(0);
    recorder.Stop();
    play.idle = 1;
}

void CLane::Update() {
    if (laneIndex == kPlayerLaneIndex) return;
    if (recorder.status == capture::kReady) recorder.BeginPlayback();
    // Tested afresh rather than as an else, so a playback that BeginPlayback has set running also
    // advances in this same call.
    if (recorder.status == capture::kRunning) {
        recorder.Update();
        if (recorder.IsAtEnd()) {
            if (play.phase == 0) {
                play.phase = 1;
                play.settled = 0;
                // A frame without a second ball (a strike, or no matching second capture) ends here.
                if (play.oneBall == 1 || play.second == nullptr) {
                    FinishFrame();
                } else {
                    EnableEndModel(1);
                    recorder.AttachCapture(play.second);
                    recorder.PreparePlayback();
                }
            } else {
                FinishFrame();
            }
        } else {
            recorder.StepForward(uint32_t(playbackSpeed));
        }
    }
    // Works the deck once per ball: settled blocks a repeat while the position stays on the deck
    // frame, and it is cleared again when the second phase starts.
    if (recorder.status == capture::kRunning && play.settled == 0 && recorder.position == recorder.deckFrame) {
        play.settled = 1;
        const CCaptureThrowData* record = play.phase == 0 ? play.first : play.second;
        if (play.phase == 0 && play.oneBall != 1 && record != nullptr) {
            pinSet.standingMask = record->EndMask();
            setter.SetDeckMode(1, kFullRack);
            rake.SetDeckMode(1);
        } else {
            setter.SetDeckMode(3, kFullRack);
            rake.SetDeckMode(3);
        }
    }
    // Outside the playback tests, so a deck cycle begun near the end of a capture, or by SetInUse
    // on an empty lane, still runs on.
    setter.Integrate(1.0f);
    setter.Update();
    rake.Integrate(kFrameStep);
    rake.Update();
}

void CLane::Animate() {
    pinSet.DrawAll();
    ballSet.DrawAll();
    setter.Draw();
    rake.Draw();
    // The end models share their model ids across the lanes: each is shown at its own lane only through the
    // world matrix its draw step hands its model.
    for (CGeometryObject* m : endModels)
        if (m != nullptr) m->Draw();
}

// ---- the lane manager

int32_t CLaneManager::Create(CMtRandom& random, const char* packPath) {
    Release();
    lanes = new CLane[kLaneCount];
    for (int32_t i = 0; i < kLaneCount; ++i) {
        lanes[i].Create(i);
        lanes[i].replaying = 1;
        lanes[i].ShowDeck(1, 0);
    }
    lanes[kPlayerLaneIndex].inUse = 1;
    lanes[kPlayerLaneIndex].replaying = 0;
    lanes[kPlayerLaneIndex].ShowDeck(1, 0);
    // Lanes 6 and 8 flank the player's lane and stay empty, as does 15. The two picks below cover
    // 0-5 and 9-14, so every scenery lane gets its flag set.
    for (int32_t i : {6, 8, 15}) lanes[i].SetInUse(0);
    PickLanesInUse(random, 0);
    PickLanesInUse(random, 9);
    files = new CCaptureThrowActionFileManager;
    files->Load(packPath);
    return lanes != nullptr && files != nullptr ? 1 : 0;
}

// Two to four of the six lanes from firstLane on are in use, chosen anew at every visit.
void CLaneManager::PickLanesInUse(CMtRandom& random, int32_t firstLane) {
    // k is 0 to 2 and the first k + 2 entries of the shuffled order are in use: with k = 1, three
    // lanes play and three stand empty.
    const uint32_t k = random.Next() % 3u;
    int32_t order[6];
    for (int32_t i = 0; i < 6; ++i) order[i] = firstLane + i;
    ShuffleInts(order, 6, 100, random);
    for (uint32_t i = 0; i < 6; ++i) lanes[order[i]].SetInUse(i < k + 2u ? 1 : 0);
}

void CLaneManager::UpdateOtherLanes(CMtRandom& random) {
    // Until the pack is ready no scenery lane is updated at all, its deck machines included.
    if (lanes == nullptr || files == nullptr || !files->IsReady()) return;
    for (int32_t i = 0; i < kLaneCount; ++i) {
        if (i == kPlayerLaneIndex) continue;
        CLane& lane = lanes[i];
        if (lane.inUse != 0 && lane.play.idle != 0) {
            // A pack without a full-rack first ball offers nothing: the lane stays idle.
            const CCaptureThrowPair* pair = files->ChooseThrowPair(random);
            if (pair != nullptr && pair->first != nullptr) lane.StartCapturedFrame(*pair);
        }
        lane.Update();
        for (CBowlingPin* p : lane.pinSet.pins)
            if (p != nullptr) p->SetGeometryShown(0);
    }
}

void CLaneManager::AnimateLanes() {
    if (lanes == nullptr) return;
    for (int32_t i = 0; i < kLaneCount; ++i) lanes[i].Animate();
}

// The lanes go first because their play data points at captures handed out by the file manager.
// Both pointers end up null, so Create and the destructor can call this at any time.
void CLaneManager::Release() {
    delete[] lanes;
    lanes = nullptr;
    if (files != nullptr) files->Release();
    delete files;
    files = nullptr;
}

}  // namespace mng_bowling
