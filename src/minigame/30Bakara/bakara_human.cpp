/*
 * Seats the protagonist's figure and keeps the squeeze card in step with his motion. Setup starts
 * the loading, IsReady is polled until figure and card are both there, and PlayMotion then starts
 * the squeeze. Update passes the motion's frame and the figure's root placement to the card, so
 * both follow one clock and one place. If the figure has no motion object, a frame counter of its
 * own takes over, so the squeeze still reaches an end.
 */
#include "src/minigame/30Bakara/bakara_human.h"

#include <cmath>
#include <new>

#include "engine/base/angle.h"
#include "src/action/action_manager.h"
#include "src/human_draw.h"
#include "src/minigame/30Bakara/bakara_sound_manager.h"
#include "src/minigame/30Bakara/squeeze_card.h"
#include "src/motion/human_motion.h"
#include "src/motion/motion_manager.h"

namespace mng_bakara {

namespace {

constexpr const char* kFigureModels[4] = {"c_am_hodan_darts", "c_am_sekimon_darts", "c_am_torigai_darts",
                                          "c_am_minegawa_darts"};
constexpr int32_t kFigureMotions[1] = {kFigureSqueezeMotion};
// The look-at point of the squeeze view: where he sits, turned to face the table.
constexpr float kFigureSeat[3] = {-0.031f, 0.005f, 0.53f};
// Half a turn in 16-bit angle units, where 0x10000 would be the full circle.
constexpr int32_t kFigureHeading = 0x8000;

}  // namespace

const char* BakaraFigureModel(int32_t protagonist) {
    return kFigureModels[protagonist >= 0 && protagonist <= 3 ? protagonist : 0];
}

// The destructor releases the voice set chosen by protagonist, so that field must not change
// during the figure's life, or load and release would name different sets.
CBakaraHuman::CBakaraHuman(int32_t p)
    : Human(EntityVec4{0.0f, 0.0f, 0.0f, 1.0f}, 0, 0, BakaraFigureModel(p), kFigureDrawValue, -1), protagonist(p) {
    // His squeeze voices come from his own set's sheets, held while he sits at the table.
    CBakaraSoundManager::LoadVoiceSheets(VoiceSet());
}

CBakaraHuman::~CBakaraHuman() {
    ReleaseSqueezeCard();
    CBakaraSoundManager::ReleaseVoiceSheets(VoiceSet());
}

// Safe to repeat as far as the card goes: an existing one is kept and asked to load again. The 1
// does not promise a card; if its allocation failed, IsReady stays false.
int32_t CBakaraHuman::Setup() {
    if (squeezeCard == nullptr) squeezeCard = new (std::nothrow) CSqueezeCard;
    if (squeezeCard != nullptr) squeezeCard->Load();
    if (MotionManager* motions = MotionManager::Get()) motions->RequestMotionSet(kFigureSqueezeMotion);
    return 1;
}

bool CBakaraHuman::IsReady() { return DrawReady() && squeezeCard != nullptr && squeezeCard->IsReady(); }

void CBakaraHuman::OnSetup() {
    Human::CreateRenderPasses();
    if (m_motion != nullptr) {
        m_motion->ResetPose(startMotion);
        m_motion->collision.SetEnabled(false);
        m_motion->SetPositionMode(0);
        m_motion->SetGroundCollision(true);
    }
    SetPosition(EntityVec4{kFigureSeat[0], kFigureSeat[1], kFigureSeat[2], 1.0f});
    SetAngle(kFigureHeading);
    // He stays on his seat: the squeeze's root moves his body, not his place, so the card held at his
    // place stays in his hands.
    if (m_motion != nullptr) m_motion->SetFixedMode(true);
}

void CBakaraHuman::Update() {
    if (!DrawReady() || squeezeCard == nullptr || !squeezeCard->IsReady()) return;
    if (m_motion == nullptr && motionIndex != kFigureNoMotion && ownFrame < kFigureFallbackEnd) {
        // Two frames an update when the engine runs at 30 a second, never past the end.
        const float step = g_FrameRateRatioInverse > 1.5f ? 2.0f : 1.0f;
        // At 30 updates a second the step is 2, so 120 frames take 60 updates, the same two
        // seconds as 120 steps of 1. The clamp makes the last frame exactly the end that
        // IsMotionEnded tests for.
        ownFrame = ownFrame + step < kFigureFallbackEnd ? ownFrame + step : kFigureFallbackEnd;
    }
    // One flag hides both figure and card. The skip is requested again on each update while it is
    // set, and it starts set, so he is unseen until a caller clears it.
    if (cardHidden != 0) RequestDrawSkip();
    squeezeCard->SetVisible(cardHidden == 0 ? 1 : 0);
    squeezeCard->SetFrame(GetMotionFrame());
    squeezeCard->SetAnimParam(0.0f);
    if (m_motion != nullptr) m_motion->EvaluateNow();
    PlayMotionCue();
    float p[3] = {};
    int32_t heading = 0;
    RootPlacement(p, &heading);
    // Row vectors: the turn about Y by the heading, then the root's translation.
    const float s = vqd::angle16_sin(heading);
    const float c = vqd::angle16_cos(heading);
    // At heading 0x8000 the sine is 0 and the cosine -1, so the card's x and z axes flip and its
    // local (0, 0, 1) lands at p[2] - 1.
    const float world[16] = {c, 0.0f, -s, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, s, 0.0f, c, 0.0f, p[0], p[1], p[2], 1.0f};
    squeezeCard->CalcMatrices(world);
}

void CBakaraHuman::PlayMotion(int32_t index, bool keepCloth) {
    // kFigureMotions has a single entry, so this test also guards the lookup below.
    if (index != 0) return;
    motionIndex = index;
    ownFrame = 0.0f;
    StartMotion(kFigureMotions[index], keepCloth);
}

float CBakaraHuman::GetMotionFrame() const { return motionIndex == kFigureNoMotion ? 0.0f : MotionFrameNow(); }

// False until PlayMotion has been called, even though the frame and the end could already compare
// as reached.
bool CBakaraHuman::IsMotionEnded() const {
    return motionIndex != kFigureNoMotion && MotionFrameNow() >= MotionEndFrame();
}

void CBakaraHuman::SetMotionFrame(float frame) {
    if (motionIndex != kFigureNoMotion) WriteMotionFrame(frame);
}

void CBakaraHuman::SetMotionCollision(bool on) {
    if (m_motion != nullptr) m_motion->collision.SetEnabled(on);
}

// Can be called before the destructor, which calls it again: the null pointer makes the second
// call do nothing. Afterwards IsReady is false and Update returns at once.
void CBakaraHuman::ReleaseSqueezeCard() {
    if (squeezeCard == nullptr) return;
    squeezeCard->Release();
    delete squeezeCard;
    squeezeCard = nullptr;
}

void CBakaraHuman::DrawSqueezeCard(int32_t pass) {
    ++squeezeDraws;
    if (squeezeCard != nullptr) squeezeCard->Draw(pass);
}

// With a motion object its own frame and length count, otherwise ownFrame and kFigureFallbackEnd;
// the reader, the end and the writer below must choose by the same test.
float CBakaraHuman::MotionFrameNow() const { return m_motion != nullptr ? m_motion->GetFrame() : ownFrame; }

float CBakaraHuman::MotionEndFrame() const { return m_motion != nullptr ? m_motion->GetLength() : kFigureFallbackEnd; }

void CBakaraHuman::WriteMotionFrame(float frame) {
    if (m_motion != nullptr) m_motion->SetFrame(frame);
    else ownFrame = frame;
}

void CBakaraHuman::StartMotion(int32_t id, bool keepCloth) {
    if (m_motion == nullptr) return;
    // Keeping the cloth only swaps the motion number; the other path changes the motion and resets
    // the cloth simulation for the new pose. ApplyNow follows in both cases.
    if (keepCloth) {
        m_motion->SetMotionId(id);
    } else {
        m_motion->ChangeMotion(id);
        CHumanDraw::ResetCloth(GetDraw());
    }
    m_motion->ApplyNow();
}

void CBakaraHuman::RootPlacement(float position[3], int32_t* heading) {
    EntityVec4 p;
    GetPosition(&p);
    position[0] = p.x;
    position[1] = p.y;
    position[2] = p.z;
    *heading = GetAngle();
}

}  // namespace mng_bakara
