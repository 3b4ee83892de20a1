/*
 * Runs the card squeeze as a state machine: Enter hides the table card, gives its face to the card
 * in the figure's hand and hangs the camera on two marks, then Update is called once a frame until
 * it returns true. Input sets a spring's target, the spring's value picks the frame of the
 * figure's motion, and that frame moves the camera's eye. After the turn come a voice and a pause,
 * and the table card, HUD and camera are put back. The phase lives in the object, while finished,
 * timer, value and pointer belong to the caller and are carried between calls by reference.
 */
#include "src/minigame/30Bakara/squeeze.h"

#include <cmath>

#include "engine/input/input_mouse.h"
#include "port/button_assignment.h"
#include "src/minigame/30Bakara/bakara_card.h"
#include "src/minigame/30Bakara/gallery_message.h"
#include "src/minigame/30Bakara/bakara_human.h"
#include "src/minigame/30Bakara/bakara_manager.h"
#include "src/minigame/30Bakara/bakara_resource_mng.h"
#include "src/minigame/30Bakara/bakara_seq.h"
#include "src/minigame/30Bakara/bakara_sound_manager.h"
#include "src/minigame/30Bakara/squeeze_card.h"
#include "src/sixaxis_listener.h"
#include "src/sixaxis_slot.h"
#include "src/snd_sys_cue/snd_cue.h"

namespace mng_bakara {

namespace {

constexpr int32_t kSqueezeScoreList = 7;
constexpr int32_t kSqueezePanel = 8;
constexpr float kSqueezeSpeedEpsilon = 1.1920929e-7f;
// The axis claim of the right stick's vertical axis.
constexpr uint32_t kSqueezeRightYAxis = 0x8;
constexpr BkVec4 kSqueezeLookLift{0.0f, 0.011f, 0.0f, 0.0f};
constexpr BkVec4 kSqueezeCardAside{0.118f, 0.056f, -0.133f, 0.0f};
constexpr BkVec4 kSqueezeLookAside{0.069f, 0.0f, 0.0f, 0.0f};
// Face up: half a turn about the depth axis.
constexpr BkVec4 kSqueezeFaceUp{0.0f, 0.0f, 1.0f, 0.0f};

BkVec4 SqueezeAdd(const BkVec4& a, const BkVec4& b) { return BkVec4{a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }

// Frames a table update stands for: 2 when the engine runs at 30 a second.
int32_t SqueezeFrameStep() {
    // Adding 0.5 before the cast rounds to nearest, so a ratio of 1.98 gives 2. The floor of 1
    // keeps the reaction countdown moving whatever the ratio.
    const int32_t n = int32_t(g_FrameRateRatioInverse + 0.5f);
    return n < 1 ? 1 : n;
}

// The table object of a card, when the card is one (its model shows and casts a shadow through it).
CGeometryObject* SqueezeCardObject(CardGame::CCard* card) { return dynamic_cast<CGeometryObject*>(card); }

const IStagePartMesh* SqueezeCardMesh(CardGame::CCard* card) {
    // A null card is fine here: dynamic_cast of a null pointer gives null, and the result is then
    // no mesh.
    const CGeometryObject* object = SqueezeCardObject(card);
    return object != nullptr ? object->Mesh() : nullptr;
}

void SqueezeHud(CBakaraManager& table, int32_t object, bool shown) {
    CBakaraHud* hud = table.resources != nullptr ? table.resources->hud : nullptr;
    if (hud == nullptr) return;
    if (shown) hud->ShowObject(object);
    else hud->HideObject(object);
}

CBakaraHuman* SqueezeFigure(CBakaraManager& table) { return table.resources != nullptr ? table.resources->human : nullptr; }

void SqueezeSe(CBakaraManager& table, int32_t n) {
    if (table.resources != nullptr && table.resources->sound != nullptr) table.resources->sound->PlaySe(n);
}

}  // namespace

int32_t SqueezePipClass(int32_t rank) {
    // Indexed by rank: the ace has class 1, two and three share the silent 5, four and five are 2,
    // six to eight are 3, nine and ten are 4, and the court cards are 0.
    static constexpr int32_t kClasses[13] = {1, 5, 5, 2, 2, 3, 3, 3, 4, 4, 0, 0, 0};
    return rank >= 0 && rank < 13 ? kClasses[rank] : kSqueezeSilentClass;
}

// Leaves length and the spring's current and target values alone; SetFrames sets those, so a new
// squeeze needs both calls, this one first.
void CSqueeze::Reset() {
    phase = kSqueezeIdle;
    card = nullptr;
    start = end = 0.0f;
    lastSpeed = 0.0f;
    mode = kSqueezeReset;
    spring.velocity = 0.0f;
    for (CObjectMark* m : {&cardMark, &lookMark}) {
        m->ClearTag();
        m->ResetMotion();
    }
    cardHome = lookHome = BkVec4{};
}

void CSqueeze::SetFrames(float s, float e) {
    start = s;
    end = e;
    length = e - s;
    // The spring counts motion frames past start, so zero means the card is not bent yet.
    spring.current = spring.target = 0.0f;
    spring.velocity = 0.0f;
}

// cardMark is the camera's eye and lookMark the point it looks at. The mark's velocity holds the
// whole travel of the squeeze, not a step per frame: with a share of 0.4 the eye ends 40% of the
// way to the look point.
void CSqueeze::Place(const BkVec4& cardAt, const BkVec4& lookAt, float share) {
    cardHome = cardAt;
    cardMark.Set(cardAt);
    lookHome = SqueezeAdd(lookAt, kSqueezeLookLift);
    lookMark.Set(lookHome);
    cardMark.SetVelocity(BkVec4{(lookHome.x - cardHome.x) * share, (lookHome.y - cardHome.y) * share,
                                (lookHome.z - cardHome.z) * share, 0.0f});
}

// Computes the position from cardHome each time instead of adding to the last one, so the eye
// moves back correctly when the bend, and with it progress, shrinks.
void CSqueeze::Follow(float progress) {
    const BkVec4 v = cardMark.GetVelocity();
    cardMark.SetPosition(BkVec4{cardHome.x + progress * v.x, cardHome.y + progress * v.y, cardHome.z + progress * v.z,
                                cardHome.w});
}

// Turns the input's size into a bend: 0.5 over a length of 90 aims the spring at 45, which is
// motion frame 65. An input of 0 aims it back at 0, so letting go unbends the card.
void CSqueeze::SetSpeed(float f) {
    input = std::fabs(f);
    // The step comes before the target changes, so a new input first moves the spring on the next
    // call.
    spring.Step(0.0f);
    if (std::fabs(input - lastSpeed) > kSqueezeSpeedEpsilon) {
        lastSpeed = input;
        spring.target = input * length;
        spring.stiffness = 1.0f;
        spring.damping = 0.9f;
    }
}

// Offsets are taken from the homes, not from where Follow left the marks, so the final view is the
// same by hand and by confirm.
void CSqueeze::Finish() {
    cardMark.SetPosition(SqueezeAdd(cardHome, kSqueezeCardAside));
    lookMark.SetPosition(SqueezeAdd(lookHome, kSqueezeLookAside));
}

void CSqueeze::Enter(CBakaraManager& table, CBKCard* squeezed) {
    ++squeezes;
    CBakaraHuman* figure = SqueezeFigure(table);
    if (figure != nullptr) {
        figure->SetMotionCollision(false);
        figure->cardHidden = 0;
        figure->PlayMotion(0, false);
    }
    // The gallery starts its squeeze reactions.
    if (table.resources != nullptr && table.resources->gallery != nullptr) table.resources->gallery->Reset();
    // Must precede the lines below, since it clears the card, the frame range and the mode they
    // set.
    Reset();
    card = squeezed;
    SetFrames(kSqueezeStartFrame, kSqueezeEndFrame);
    mode = kSqueezeByHand;
    phase = kSqueezeWaiting;
    CTableMarks* marks = table.resources != nullptr ? table.resources->marks : nullptr;
    if (const CCameraMark* view = marks != nullptr ? marks->GetCameraMark(kCameraSqueezeView) : nullptr)
        Place(view->GetPosition(), view->LookAt(), kSqueezeShare);
    // Passes the table card's mesh so the held model can wear its textures; a null mesh leaves the
    // model with its own.
    if (figure != nullptr && figure->squeezeCard != nullptr) figure->squeezeCard->SetFace(SqueezeCardMesh(card));
    if (card != nullptr) card->hidden = 1;
    if (CGeometryObject* object = SqueezeCardObject(card)) {
        object->SetShown(0);
        object->SetShadow(0);
    }
    // The camera cuts to the card mark and the look mark and glides after them.
    if (table.resources != nullptr && table.resources->camera != nullptr) {
        table.resources->camera->FollowEye(&cardMark, 0, 1, 0);
        table.resources->camera->FollowLookAt(&lookMark, 0, 1, 0);
    }
    SqueezeHud(table, kSqueezeScoreList, false);
    SqueezeHud(table, kSqueezePanel, false);
}

bool CSqueeze::Update(CBakaraManager& table, int32_t pushedFrom, int32_t& finished, int32_t& timer, int32_t& value,
                      float& pointer) {
    CBakaraHuman* figure = SqueezeFigure(table);
    // Without a figure the frame counts as the end one, so the waiting phase passes at once and
    // confirm can still complete the squeeze.
    const float frame = figure != nullptr ? figure->GetMotionFrame() : end;
    const bool confirmed = table.resources != nullptr && ListenerButton(table.resources->listener, ConfirmButtonIndex) != 0;
    // Confirm counts only while squeezing, and there is no way back to bending by hand. The motion
    // then runs on because its frame is no longer set from the spring.
    if (confirmed && mode != kSqueezeAuto && phase == kSqueezing) {
        mode = kSqueezeAuto;
        SqueezeHud(table, kSqueezePromptObject, false);
    }
    // The gallery reacts to the card and how far it is bent.
    if (table.resources != nullptr && table.resources->gallery != nullptr)
        table.resources->gallery->Choose(card, spring.current);
    switch (phase) {
    case kSqueezeWaiting:
        if (frame >= start) {
            SqueezeHud(table, kSqueezePromptObject, true);
            phase = kSqueezing;
            // Drops mouse movement gathered earlier, so the bend starts from nothing.
            pointer = 0.0f;
        }
        break;
    case kSqueezing:
        // Uses the frame read at the top of the call, before SetMotionFrame below changes it.
        // Frame 65 gives (65 - 20) / 90 = 0.5.
        Follow(length > 0.0f ? (frame - start) / length : 1.0f);
        if (mode == kSqueezeByHand) {
            const float f = ReadSqueezeInput(table, pointer);
            // Pushing the other way leaves the spring as it is: the card holds its bend.
            if (f <= 0.0f) SetSpeed(f);
            if (figure != nullptr) figure->SetMotionFrame(spring.current + start);
            // Done within one frame of the end: with 20 and 110 the spring has to reach 89, so it
            // need not settle exactly on 90.
            if (IsDone()) {
                phase = kSqueezeOpen;
                Finish();
                SqueezeHud(table, kSqueezePromptObject, false);
                SqueezeSe(table, kSqueezeTurnedSe);
            }
        } else if (frame >= end) {
            phase = kSqueezeOpen;
            Finish();
            SqueezeSe(table, kSqueezeTurnedSe);
        }
        break;
    case kSqueezeOpen:
        // Nothing sets the motion's frame in this phase, so its remainder plays out before the
        // reaction.
        if (figure == nullptr || figure->IsMotionEnded()) {
            const int32_t pips = SqueezePipClass(card != nullptr ? card->rank : -1);
            const bool banker = pushedFrom == kSeqBankerSecondCard || pushedFrom == kSeqBankerThirdCard;
            const int32_t outlook = ReadOutlook(table, banker);
            value = -1;
            // An outlook of 3, a two or three, or a missing card gives no voice, and value stays
            // -1.
            if (outlook >= 0 && outlook < 3 && pips < kSqueezeSilentClass) {
                voiceSet = figure != nullptr ? figure->VoiceSet() : 0;
                // Three outlooks per pip class make cues 0 to 14: a nine is class 4, and with
                // outlook 2 that is 3 * 4 + 2 = 14.
                const int32_t voice = 3 * pips + outlook;
                value = PlayVoice(voiceSet, voice) != 0 ? voice : -1;
            }
            phase = kSqueezeReaction;
            timer = kSqueezeReactionFrames;
        }
        break;
    case kSqueezeReaction:
        if (timer > 0) {
            // At a step of 2 the 60 frames take 30 calls. The voice is looked at only once the
            // timer has run out, so the pause is a minimum and a longer voice extends it.
            timer -= SqueezeFrameStep();
            if (timer < 0) timer = 0;
        } else if (value == -1 || !VoicePlaying(voiceSet, value)) {
            finished = 1;
        }
        break;
    default: break;
    }
    // finished is only ever set here, never cleared, so the caller must hand it in as 0 when a
    // squeeze starts.
    if (finished == 0) return false;

    // From here on everything Enter changed is undone: the held card, the table card's visibility
    // and shadow, the camera follow, the two HUD objects and the figure's collision.
    if (figure != nullptr) figure->cardHidden = 1;
    if (card != nullptr) {
        if (card->returnMark >= 0) {
            card->lastMark = card->returnMark;
            // Back on the place it was brought from: the place mark it rested on.
            CTableMarks* marks = table.resources != nullptr ? table.resources->marks : nullptr;
            if (const CMoveMark* place = marks != nullptr ? marks->GetPlaceMark(card->returnMark) : nullptr)
                card->SetPosition(place->GetPosition());
        }
        card->revealed = 1;
        card->hidden = 0;
    }
    if (CGeometryObject* object = SqueezeCardObject(card)) {
        object->SetRotation(kSqueezeFaceUp);
        object->SetShown(1);
        object->SetShadow(1);
    }
    // The camera cuts back to the card where it lies, looking down on it.
    if (table.resources != nullptr && table.resources->camera != nullptr && card != nullptr) {
        CBakaraCamera* camera = table.resources->camera;
        camera->ClearFollow();
        // Read after the card was moved to its place mark, so the camera aims at where it now
        // lies.
        const BkVec4 at = card->GetPosition();
        const BkVec4 offset = BakaraCardViewOffset();
        const float eye[4] = {at.x + offset.x, at.y + offset.y, at.z + offset.z, 0.0f};
        const float look[4] = {at.x, at.y, at.z, 0.0f};
        camera->SetEyeAt(eye, 0, 0, 0);
        camera->SetLookAt(look, 0, 0, 0);
    }
    SqueezeHud(table, kSqueezeScoreList, true);
    SqueezeHud(table, kSqueezePanel, true);
    if (figure != nullptr) figure->SetMotionCollision(true);
    // In the idle phase the switch does nothing; card keeps its pointer until the next Reset.
    phase = kSqueezeIdle;
    return true;
}

int32_t CSqueeze::ReadOutlook(CBakaraManager& table, bool banker) {
    return banker ? table.GetBankerOutlook() : table.GetPlayerOutlook();
}

// The voice goes through the table's sound manager, which plays it only from a sheet that is loaded.
int32_t CSqueeze::PlayVoice(int32_t set, int32_t voice) {
    CBakaraSoundManager* sound = BakaraSound();
    return sound != nullptr ? sound->PlayVoice(set, voice) : 0;
}

bool CSqueeze::VoicePlaying(int32_t set, int32_t voice) {
    const CBakaraSoundManager* sound = BakaraSound();
    return sound != nullptr && sound->VoicePlaying(set, voice);
}

float CSqueeze::ReadSqueezeInput(CBakaraManager& table, float& pointer) {
    float f = 0.0f;
    CSIXAXISListener* listener = table.resources != nullptr ? table.resources->listener : nullptr;
    if (const PadButtonState* pad = listener != nullptr ? listener->GetInputState() : nullptr) {
        // The right stick's vertical axis bends the card (up is negative), read only while the reading
        // listener holds the axis (bit 3 of its axis claims); a listener above it may have taken it.
        const uint32_t axes = pad->reader != nullptr ? pad->reader->axes : 0xFFu;
        if ((axes & kSqueezeRightYAxis) != 0) f = pad->right_y;
    }
    // An active mouse replaces the pad's value altogether. Movement adds up in pointer: -3 gives
    // -0.3, and a total of -10 gives the full -1. The clamp to -1..0 keeps the result from ever
    // being positive, so moving back lowers the bend rather than holding it.
    if (const InputMouse* mouse = ActiveMouse()) {
        pointer += mouse->GetMoveY() / 10.0f;
        if (pointer < -1.0f) pointer = -1.0f;
        if (pointer > 0.0f) pointer = 0.0f;
        f = pointer;
    }
    return f;
}

}  // namespace mng_bakara
