/*
 * Plays the scene in which the player eats or drinks what was bought in a shop, then pays out its
 * effects and experience. The base class supplies the shared steps (record lookup, seating,
 * camera, item effects, experience), while the meal and drink classes run them through a numbered
 * state that each Update call moves on. Both need a source in g_EatSceneSources, which
 * RefreshEatSceneSources fills from the conversation's shop files, so that must run before a scene
 * is built. Items are taken one by one with TakeNextItem, and GrantExperience closes the meal
 * after the last of them. Scenes are started either by the production wrapper or through the
 * function table installed at the end.
 */
#include "src/msg/msg_eat.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "engine/base/heap.h"
#include "engine/gs/transform_state.h"
#include "port/button_assignment.h"
#include "src/action/action_manager.h"
#include "src/action/listed_entity_managers.h"
#include "src/action/screen_fade.h"
#include "src/camera/camera_manager.h"
#include "src/cse/font.h"
#include "src/cse/sprite.h"
#include "src/fighter/fighter.h"
#include "src/hud/gauge.h"
#include "src/item_inventory.h"
#include "src/fighter/player.h"
#include "src/mission/mission_flags.h"
#include "src/mission/mission_stack.h"
#include "src/effect/entity_module.h"
#include "src/motion/file_motion_set.h"
#include "src/motion/human_motion.h"
#include "src/motion/motion_manager.h"
#include "src/motion/talk_module.h"
#include "src/menu/item_get_window.h"
#include "src/msg/msg_camera.h"
#include "src/mission/scenario_state.h"
#include "src/msg/ccc.h"
#include "src/msg/language_index.h"
#include "src/msg/experience_notice.h"
#include "src/msg/msg_eat_record.h"
#include "src/msg/msg_play.h"
#include "src/msg/msg_shop_craft_production.h"
#include "src/msg/msg_shop_file.h"
#include "src/msg/msg_shop_windows.h"
#include "src/save_data/protagonist_record.h"
#include "src/save_data/save_data.h"
#include "src/sixaxis_slot.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/stage/stage_action.h"
#include "src/action/action_message.h"
#include "src/util/number_text.h"
#include "src/wanderer/random15.h"

namespace {
constexpr int32_t kStandUpGesture = 95;
// Held with the confirm button, the button of bit 7 moves the bar lines on as a press does.
constexpr uint32_t kEatFastButton = 1u << 7;
constexpr float kExperienceNoticeSeconds = 4.0f;
constexpr uint16_t kExperienceNoticeValue = 0x4000;
namespace msg_eat {

// The position in this list is the dish kind, which also indexes kGestures and kPlainCues, so the
// three tables must keep the same order. The names are compared whole with item text column 24.
const char* const kDishKindNames[kDishKinds] = {
    "FOOD", "FOOD_HASHI", "FOOD_SPOON", "FOOD_DONBURI", "MEAT", "MEAT_HASHI", "MEAT_SPOON", "MEAT_DONBURI",
    "DRINK", "BEER", "JUICE", "ICE", "SHAKE", "HAMBURGER", "SUSHI", "RAMEN",
};
// Indexed by dish kind, then seat variant. The number stored is the motion for several items, and
// GetEatingGesture adds 1 for a single item, so the motion after each entry belongs to it as well.
constexpr int32_t kGestures[kDishKinds][2] = {
    {4948, 5293}, {4950, 5295}, {4956, 5299}, {4948, 5293}, {4950, 5295}, {4950, 5295}, {4956, 5299}, {4948, 5293},
    {4944, 5291}, {4942, 5289}, {4942, 5289}, {4946, 4946}, {4946, 4946}, {4946, 4946}, {4958, 4958}, {4952, 5297},
};
// The sound of a dish kind elsewhere: single-item variant 0 or 1 (0 when a kind has one sound only).
constexpr uint32_t kPlainCues[kDishKinds][2] = {
    {0x04670005, 0x04670006}, {0x04670001, 0x04670002}, {0x04670003, 0x04670004}, {0x04670005, 0x04670006},
    {0x046A0002, 0x046A0003}, {0x046A0002, 0x046A0003}, {0x046A0004, 0x046A0005}, {0x046A0006, 0x046A0007},
    {0x04640002, 0x04640003}, {0x04640004, 0x04640005}, {0x04640004, 0x04640005}, {0x04660000, 0x04660000},
    {0x04650000, 0x04650000}, {0x04650001, 0x04650002}, {0x04690000, 0x04690001}, {0x04680000, 0x04680001},
};
constexpr int32_t kLastMealSection = 10;
// The section holds sixteen 16-bit item ids from byte 4 and sixteen 16-bit repeat counts from byte
// 36. The blocks adjoin (4 + 16 * 2 = 36), so neither can grow without moving the other.
constexpr uint32_t kLastMealIdsAt = 4;
constexpr uint32_t kLastMealRepeatsAt = 36;
constexpr int32_t kBarShopKind = 12;

// The scene timers count Update calls, so a time in seconds is multiplied by this before the
// comparison. A ratio of 0.5 gives 30.
float Fps() { return 60.0f * g_FrameRateRatio; }
// The cast gives null when the id holds no action or one of another type, so callers test the
// result.
CActionCameraManager* Cameras() { return dynamic_cast<CActionCameraManager*>(GetActionById(kCameraManagerActionId)); }
CActionMessage* TalkWindow() { return dynamic_cast<CActionMessage*>(GetActionById(kMessageActionId)); }
void TalkCommand(int32_t command) {
    if (CActionMessage* w = TalkWindow()) w->Control(command);
}
// The conversation's purchase list.
int32_t PurchaseCount() {
    CCCC* c = GetMsgConversation();
    if (c == nullptr) return 0;
    // The clamp holds the indexes that Purchase accepts to 0 through 63, whatever the
    // conversation's counter says.
    return c->m_shopItemCount < 0 ? 0 : c->m_shopItemCount > 64 ? 64 : c->m_shopItemCount;
}
// A bad index or a missing conversation gives 0, the value the scenes take as the end of the meal.
uint16_t Purchase(int32_t n) {
    CCCC* c = GetMsgConversation();
    return c != nullptr && n >= 0 && n < PurchaseCount() ? c->m_shopItems[n] : 0;
}
int32_t ItemNumber(uint16_t item, uint32_t column) {
    const char* t = GetItemText(column, item);
    // strtol reads the leading digits and gives 0 for text that does not start with a number, so
    // such a column counts as no gain.
    return t != nullptr ? int32_t(std::strtol(t, nullptr, 10)) : 0;
}
// A gain read from a column: a plain number, or a percentage of `whole` when it ends in "%".
float ColumnGain(uint16_t item, uint32_t column, float whole) {
    const char* t = GetItemText(column, item);
    // The empty text has to be caught here, because the last-character lookup below would
    // otherwise index before its start.
    if (t == nullptr || t[0] == '\0') return 0.0f;
    const float v = std::strtof(t, nullptr);
    // strtof stops at the percent sign: "25%" with a whole of 400 gives 25 * 400 / 100 = 100,
    // while a plain "25" gives 25.
    return t[std::strlen(t) - 1] == '%' ? v * whole / 100.0f : v;
}
void SetSceneFlag(const EatSceneSource::Goods* record, int32_t value) {
    // 65535 in either half of the pair means that the dish has no flag. A null record is skipped,
    // so the destructors can call this even when no record was found.
    if (record != nullptr && record->sceneFlagGroup != 0xFFFF && record->sceneFlagBit != 0xFFFF)
        CScenarioState::SetFlag(record->sceneFlagGroup, record->sceneFlagBit, value);
}
TalkModule* PlayerTalkModule() {
    Fighter* player = GetPlayerFighter();
    return player != nullptr ? FindEntityModule<TalkModule>(player, kTalkModuleName) : nullptr;
}
// Plays a gesture motion through the player's talk module (stopping what it plays).
void PlayPlayerGesture(int32_t motion) {
    // 0 is what GetEatingGesture gives for an item without a dish kind. Leaving before Stop keeps
    // the player's current motion running in that case.
    if (motion == 0) return;
    if (TalkModule* talk = PlayerTalkModule()) {
        talk->Stop();
        talk->PlayBankMotion(motion, 0, 1);
    }
}
// The player's motion collision while seated: off, without gravity; and back.
void SetPlayerSeatedCollision(bool seated) {
    Fighter* player = GetPlayerFighter();
    if (player == nullptr || player->m_motion == nullptr) return;
    player->m_motion->collision.SetEnabled(!seated);
    player->m_motion->collision.SetNoGravity(seated);
}
// Puts the font at the talk window's main (or second) text area in the colour, at the window's draw order;
// without a window only the colour is set.
void PlaceTalkText(CActionMessage* window, bool second, uint32_t colour) {
    g_pFont->m_colour = colour;
    if (window == nullptr) return;
    if (second)
        window->SetupSubTextFont(colour);
    else
        window->SetupTextFont(colour);
    g_pFont->m_z = float(window->GetTextPriority());
}
void SetSecondSceneFlag(const EatSceneSource::Goods* record, int32_t value) {
    if (record != nullptr && record->secondFlagGroup != 0xFFFF && record->secondFlagBit != 0xFFFF)
        CScenarioState::SetFlag(record->secondFlagGroup, record->secondFlagBit, value);
}

}  // namespace msg_eat
}  // namespace

// Static storage keeps the last formatted notice readable after the scene that wrote it has been
// deleted.
char g_LastExperienceNotice[64] = {};

// Gives -1 for an item with no text in the column or with a name outside the list.
// GetEatingGesture and GetEatingCue both turn -1 into 0, so such a dish plays neither motion nor
// sound.
int32_t GetDishKind(uint16_t item) {
    const char* t = GetItemText(24, item);
    if (t == nullptr) return -1;
    for (int32_t k = 0; k < kDishKinds; ++k)
        if (std::strcmp(t, msg_eat::kDishKindNames[k]) == 0) return k;
    return -1;
}

// Reads the part of the seat motion's name between its first and second underscore: "a_sitcnt_b"
// gives 1 and "a_sitchr_b" gives 0. Other names give 0, as does a scene that leaves the player
// seated afterwards.
int32_t GetSeatVariant(const char* name, int32_t seatAfterScene) {
    if (name == nullptr || seatAfterScene != 0) return 0;
    const char* first = std::strchr(name, '_');
    if (first == nullptr) return 0;
    const char* second = std::strchr(first + 1, '_');
    // Without a second underscore the part runs to the end of the name. The length is compared as
    // well as the letters, since strncmp alone would also accept a longer part such as "sitcnt2".
    const size_t n = second != nullptr ? size_t(second - first - 1) : std::strlen(first + 1);
    if (n == 6 && std::strncmp(first + 1, "sitchr", 6) == 0) return 0;
    if (n == 6 && std::strncmp(first + 1, "sitcnt", 6) == 0) return 1;
    return 0;
}

int32_t GetEatingGesture(int32_t kind, int32_t variant, int32_t single) {
    if (kind < 0 || kind >= kDishKinds) return 0;  // no dish kind: no gesture
    // For kind 4 and variant 0 the table holds 4950, so several items play 4950 and a single item
    // plays 4951.
    return msg_eat::kGestures[kind][variant != 0 ? 1 : 0] + (single != 0 ? 1 : 0);
}

// Some places have cues of their own. There a kind that is not listed gives 0, meaning silence,
// and does not fall back to the plain table. A single item takes the next cue number: place 81
// with kind 8 gives 0x093D0004, or 0x093D0005 for one item.
uint32_t GetEatingCue(int32_t place, int32_t kind, int32_t single) {
    const uint32_t s = single != 0 ? 1u : 0u;
    switch (place) {
    case 3:
        switch (kind) {
        case 0: return 0x093C0004 + s;
        case 2: return 0x093C0002 + s;
        case 10: return 0x093C0000 + s;
        case 13: return 0x093C0006 + s;
        default: return 0;
        }
    case 81:
        switch (kind) {
        case 0: return 0x093D0006 + s;
        case 2: return 0x093D0002 + s;
        case 8: return 0x093D0004 + s;
        case 10: return 0x093D0000 + s;
        default: return 0;
        }
    case 106:
        switch (kind) {
        case 0: return 0x093E0008 + s;
        case 1: return 0x093E000A + s;
        case 2: return 0x093E0000 + s;
        case 8: return 0x093E0004 + s;
        case 10: return 0x093E0006 + s;
        // This kind has one cue here, so the single-item step is left out and both cases share it.
        case 11: return 0x093E000C;
        default: return 0;
        }
    case 35:
    case 36: return kind == 0 ? 0x066A0001 + s : 0;
    // The range test keeps the -1 of an unknown dish from indexing the table.
    default: return kind >= 0 && kind < kDishKinds ? msg_eat::kPlainCues[kind][s] : 0;
    }
}

// Each protagonist has a rating column of their own, from 53 for protagonist 0 to 56 for
// protagonist 3. A missing text, a rating other than S, A or C, or a protagonist outside 0 to 3
// leaves the gains unchanged.
float GetTasteFactor(uint16_t item, int32_t protagonist) {
    if (protagonist < 0 || protagonist > 3) return 1.0f;
    const char* t = GetItemText(uint32_t(53 + protagonist), item);
    if (t == nullptr) return 1.0f;
    if (std::strcmp(t, "S") == 0) return 1.5f;
    if (std::strcmp(t, "A") == 0) return 1.25f;
    if (std::strcmp(t, "C") == 0) return 0.75f;
    return 1.0f;
}

// Works out a dish's gains without applying them. Health uses the low column (18) alone, whereas
// TakeNextItem rolls between columns 18 and 19, so the real gain can be higher. Fractions are cut
// off: 25 at a factor of 1.25 is 31.25 and becomes 31.
DishEffect GetDishEffect(uint16_t item) {
    DishEffect effect;
    const float f = GetTasteFactor(item, GetCurrentProtagonist());
    const Fighter* player = GetPlayerFighter();
    // Without a player the whole is 0, so percentage gains come out as 0 while plain numbers still
    // count.
    const float maxHealth = player != nullptr ? float(player->GetMaxHealth()) : 0.0f;
    const float maxHeat = player != nullptr ? player->GetMaxHeat() : 0.0f;
    effect.health = int32_t(msg_eat::ColumnGain(item, 18, maxHealth) * f);
    effect.heat = int32_t(msg_eat::ColumnGain(item, 20, maxHeat) * f);
    effect.meter = int32_t(float(msg_eat::ItemNumber(item, 23)) * f);
    return effect;
}

// ---------------------------------------------------------------- camera

CMsgShopEatCamera::CMsgShopEatCamera() {
    m_kind = kCameraKindTalk;
    // Starting from the current camera's eye and target gives the scene a usable view even when
    // SetCamera later rejects the file's setting.
    if (CActionCameraManager* cameras = msg_eat::Cameras())
        if (CCameraBase* current = cameras->GetCurrentCamera())
            for (int i = 0; i < 4; ++i) {
                m_eye[i] = current->GetEye()[i];
                m_target[i] = current->GetTarget()[i];
            }
}

void CMsgShopEatCamera::Update() {
    // 0 means that no field of view has been chosen, and the camera then keeps the one it has.
    if (fovDegrees != 0.0f) SetFovDegrees(fovDegrees);
    vqd::gs_set_view_look_at(m_eye, m_target, m_up);
    vqd::gs_set_perspective(GetFovAngle16(), m_near, m_far, kCameraViewAspect);
    CCameraBase::UpdateView();
}

// ---------------------------------------------------------------- scene base

CMsgShopEatBase::CMsgShopEatBase(int32_t halve, int32_t fade) : halveExperience(halve), fadeFromBlack(fade) {
    COwnedSIXAXISListener::Attach(&m_listener, 0, 6);
    // Exactly one purchase selects the single-item motion and cue. The value is taken once here,
    // so the list must already be complete when the scene is built.
    singleItem = msg_eat::PurchaseCount() == 1 ? 1 : 0;
    if (fadeFromBlack != 0) {
        ScreenFadeSetColor(0, 0, 0, 0);
        ScreenFadeStart(60, 1.0f, 0xFFFF);
        // Records that the screen has been faded and that a fade back is owed, either by a later
        // state or by the destructor.
        fadeActive = 1;
    }
    // The shop window that sold the meal stops taking input while the scene plays.
    if (CCCC* c = GetMsgConversation(); c != nullptr && c->shopWindow != nullptr) c->shopWindow->SetMenuMode(0);
}

bool CMsgShopEatBase::ConfirmPressed() const {
    // An index outside 0 to 31 falls back to button 0, because shifting a 32-bit value by 32 or
    // more is undefined.
    const int32_t b = ConfirmButtonIndex >= 0 && ConfirmButtonIndex < 32 ? ConfirmButtonIndex : 0;
    return m_listener != nullptr && PadTestButtons(m_listener->GetInputState(), 1u << b) != 0;
}

bool CMsgShopEatBase::ConfirmHeldFast() const {
    const int32_t b = ConfirmButtonIndex >= 0 && ConfirmButtonIndex < 32 ? ConfirmButtonIndex : 0;
    const PadButtonState* pad = m_listener != nullptr ? m_listener->GetInputState() : nullptr;
    const uint32_t both = 1u << b | kEatFastButton;
    // Comparing with the whole mask demands both buttons at once; a test for nonzero would accept
    // either one alone.
    return pad != nullptr && (pad->held & both) == both;
}

// Undoes what the flags and ids say is still outstanding, so a scene may be deleted in any state.
// A state that has already undone a step must therefore clear its flag, or the step would be
// repeated here.
CMsgShopEatBase::~CMsgShopEatBase() {
    COwnedSIXAXISListener::Release(&m_listener);
    if (collisionOff != 0) msg_eat::SetPlayerSeatedCollision(false);
    RemoveCamera();
    if (talkWindowOpened != 0) CloseTalkWindow();
    // A scene that opened from black passes a length of 60 for the way back, and one that did not
    // passes 0.
    if (fadeActive != 0) ScreenFadeStart(fadeFromBlack != 0 ? 60 : 0, 0.0f, 0xFFFF);
    if (eatingSound >= 0) snd_cue::Stop(m_soundHandle, 1);
    // Balances the PushRequest that set menuModeOn, in case the scene is deleted before a state
    // has cleared it.
    if (menuModeOn != 0 && g_pActionManager != nullptr) g_pActionManager->PushClearRequest();
}

// Finds the record that drives the scene: slot 1 is searched before slot 0, and within a slot the
// purchases are tried in list order, the first match winning. With several dishes, the flags and
// lines thus come from the first one that the file knows.
bool CMsgShopEatBase::FindRecord() {
    for (int32_t slot : {1, 0}) {
        const EatSceneSource* source = g_EatSceneSources[slot];
        if (source == nullptr) continue;
        for (int32_t n = 0; n < msg_eat::PurchaseCount(); ++n)
            if (const EatSceneSource::Goods* goods = source->Find(msg_eat::Purchase(n))) {
                fileData = source;
                // Having its own copy keeps the record valid if a refresh rebuilds the source's
                // goods list. The line texts inside it are still pointers into the shop file,
                // which must stay loaded.
                recordCopy = *goods;
                record = &recordCopy;
                return true;
            }
    }
    return false;
}

// Prepares the player as well as the camera: it saves position and heading, finds the seat motion,
// switches collision off and fixes the talk target. It has to run before Seat moves the player,
// because EndSeat returns the player to the position saved here.
void CMsgShopEatBase::CreateCamera() {
    if (Fighter* player = GetPlayerFighter()) {
        EntityVec4 at;
        player->GetPosition(&at);
        savedPosition[0] = at.x;
        savedPosition[1] = at.y;
        savedPosition[2] = at.z;
        savedPosition[3] = at.w;
        savedHeading = player->m_angle;
        // The seat motion of the player's motion set; without a seat after the scene it plays at once as
        // the player's talk gesture.
        const CFileMotionSet* set = MotionManager::Get() != nullptr ? MotionManager::Get()->GetActionSetFile() : nullptr;
        const char* name = fileData != nullptr ? fileData->seatMotionName : nullptr;
        const int32_t found = set != nullptr && name != nullptr && name[0] != '\0' ? set->FindByName(name) : 0;
        seatMotion = found > 0 ? found : -1;  // the set answers 0 for a name it lacks
        // A motion can be found only by a name taken from fileData, so fileData cannot be null
        // once seatMotion is 0 or more.
        if (seatMotion >= 0 && fileData->seatAfterScene == 0)
            if (auto* talk = FindEntityModule<TalkModule>(player, kTalkModuleName)) {
                talk->Stop();
                talk->PlayBankMotion(seatMotion, 0, 1);
            }
        // Seated, the player neither collides nor falls, and keeps its heading in the talk.
        msg_eat::SetPlayerSeatedCollision(true);
        // Tells the destructor to switch the player's collision and gravity back on.
        collisionOff = 1;
        if (CCCC* c = GetMsgConversation()) {
            TalkTargetSpec fixed;
            fixed.targetId = -1;
            fixed.turnMode = 5;
            fixed.lookOn = 0;
            fixed.refreshFacing = 0;
            c->SetParticipantTarget(0, &fixed);
        }
    }
    CActionCameraManager* cameras = msg_eat::Cameras();
    if (cameras == nullptr) return;
    ++g_EntityChangeCounter;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
    auto* camera = new CMsgShopEatCamera();
    vqd::heap_pop_category();
    camera->SetNameAndRegister("CMsgShopEatCamera");
    const uint32_t id = cameras->AddCamera(camera);
    if (id == kCameraIdFailure) {
        // The manager did not take the camera, so it is still ours to delete. cameraId stays unset
        // and the later camera steps do nothing. After a successful add the camera is given up
        // through RequestRemove and must not be deleted here.
        delete camera;
        return;
    }
    cameraId = int32_t(id);
}

CMsgShopEatCamera* CMsgShopEatBase::SceneCamera() const {
    CActionCameraManager* cameras = msg_eat::Cameras();
    // The camera is looked up by id on every use, so one that the manager has since dropped gives
    // null and not a stale pointer.
    return cameras != nullptr && cameraId >= 0 ? dynamic_cast<CMsgShopEatCamera*>(cameras->FindCamera(cameraId)) : nullptr;
}

void CMsgShopEatBase::SetCamera(const EatSceneSource::Camera& setting) {
    CMsgShopEatCamera* camera = SceneCamera();
    if (camera == nullptr) return;
    float d2 = 0.0f;
    for (int i = 0; i < 3; ++i) d2 += (setting.eye[i] - setting.lookAt[i]) * (setting.eye[i] - setting.lookAt[i]);
    // An eye within 0.1 of its look-at point (0.01 squared) gives no usable direction and counts
    // as unset. A block of zeros ends here, and the camera keeps its previous view.
    if (d2 <= 0.01f) return;
    for (int i = 0; i < 4; ++i) {
        camera->m_eye[i] = setting.eye[i];
        camera->m_target[i] = setting.lookAt[i];
    }
    // A field of view of 0 in the file keeps the talk camera's.
    float fov = setting.fovDegrees;
    if (fov == 0.0f)
        if (CCCC* c = GetMsgConversation(); c != nullptr && c->GetTalkCamera() != nullptr)
            fov = c->GetTalkCamera()->GetFovDegrees();
    camera->fovDegrees = fov;
}

void CMsgShopEatBase::SetTalkCameraB() {
    CCCC* c = GetMsgConversation();
    CMsgCamera* talk = c != nullptr ? c->GetTalkCamera() : nullptr;
    if (talk == nullptr || fileData == nullptr) return;
    const EatSceneSource::Camera& b = fileData->cameraB;
    // The keys are dropped before the distance test, so they go even when camera B turns out to be
    // unset and the talk camera's view is left alone.
    talk->ClearKeys();
    float d2 = 0.0f;
    for (int i = 0; i < 3; ++i) d2 += (b.eye[i] - b.lookAt[i]) * (b.eye[i] - b.lookAt[i]);
    if (d2 <= 0.01f) return;
    talk->SetTarget(b.lookAt);
    talk->SetEye(b.eye);
    // A field of view of 0 in the file leaves the talk camera's own value in place.
    if (b.fovDegrees != 0.0f) talk->SetFovDegrees(b.fovDegrees);
}

void CMsgShopEatBase::RemoveCamera() {
    if (cameraId < 0) return;
    if (CActionCameraManager* cameras = msg_eat::Cameras()) cameras->RequestRemove(cameraId, 0, 0);
    // Forgetting the id makes a second call harmless: the meal scene removes its camera in state
    // 6, and the destructor calls this again.
    cameraId = -1;
}

// The first item sets the motion and the sound for the whole meal, however many dishes follow. The
// cue also depends on the current place, the gesture on the seat variant.
void CMsgShopEatBase::ChooseEating(uint16_t firstItem) {
    const int32_t kind = GetDishKind(firstItem);
    const int32_t variant =
        fileData != nullptr ? GetSeatVariant(fileData->seatMotionName, fileData->seatAfterScene) : 0;
    eatingCue = GetEatingCue(CMissionStack::GetPlaceValue(), kind, singleItem);
    eatingGesture = GetEatingGesture(kind, variant, singleItem);
}

void CMsgShopEatBase::Seat() {
    // Comes before the null checks, so the flag is suspended even without a player. EndSeat
    // restores it on every path to match.
    if (CCCC* c = GetMsgConversation()) c->SuspendStoryFlag();
    Fighter* player = GetPlayerFighter();
    if (player == nullptr || fileData == nullptr) return;
    if (fileData->seatDuringScene != 0) {
        player->SetPosition(EntityVec4{fileData->seatPosition[0], fileData->seatPosition[1], fileData->seatPosition[2], 0.0f});
        player->m_angle = fileData->seatHeading;
    }
    // This stage has a fixed seat that overrides the file's position and applies even when the
    // file asks for no seat.
    if (GetCurrentStageId() == 95) {
        player->SetPosition(EntityVec4{-0.513f, 0.0f, -2.52f, 0.0f});
        player->m_angle = 0x4000;
    }
}

void CMsgShopEatBase::EndSeat() {
    // The story flag comes back whatever became of the player.
    struct Restore {
        // Runs at every return of EndSeat, early ones included, and after the player has been
        // moved.
        ~Restore() {
            if (CCCC* c = GetMsgConversation()) c->RestoreStoryFlag();
        }
    } restore;
    Fighter* player = GetPlayerFighter();
    if (player == nullptr || fileData == nullptr) return;
    if (auto* talk = FindEntityModule<TalkModule>(player, kTalkModuleName)) {
        if (fileData->seatAfterScene != 0 && seatMotion >= 0)
            talk->PlayBankMotion(seatMotion, 0, 1);
        else
            talk->PlayGesture(kStandUpGesture, 0);
        talk->Stop();
    }
    // A seat used just for the scene sends the player back to the saved position. A seat meant for
    // afterwards leaves the player on it, and with neither the player is not moved. If both are
    // set, the return to the saved position wins.
    if (fileData->seatDuringScene != 0) {
        player->SetPosition(EntityVec4{savedPosition[0], savedPosition[1], savedPosition[2], savedPosition[3]});
        player->m_angle = savedHeading;
    } else if (fileData->seatAfterScene != 0) {
        player->SetPosition(EntityVec4{fileData->seatPosition[0], fileData->seatPosition[1], fileData->seatPosition[2], 0.0f});
        player->m_angle = fileData->seatHeading;
    }
    if (auto* seated = dynamic_cast<Player*>(player)) seated->EndSeatedPose();
}

void CMsgShopEatBase::OpenTalkWindow() {
    if (talkWindowOpened != 0) return;
    msg_eat::TalkCommand(eMessageOpen);
    // Makes a repeated open do nothing and tells the destructor that the window still has to be
    // closed.
    talkWindowOpened = 1;
}

void CMsgShopEatBase::CloseTalkWindow() {
    msg_eat::TalkCommand(eMessagePageEndOff);
    msg_eat::TalkCommand(eMessageClose);
    talkWindowOpened = 0;
}

// Consumes one purchase: it adds the dish's experience, meter, health and heat, then steps to the
// next. It gives 0 once the list is used up, which is how both scenes know that the meal is over.
// Calling it just to look at an item would apply that item's effects.
uint16_t CMsgShopEatBase::TakeNextItem() {
    if (itemIndex >= msg_eat::PurchaseCount()) return 0;
    const uint16_t item = msg_eat::Purchase(itemIndex);
    const int32_t protagonist = GetCurrentProtagonist();
    const float f = GetTasteFactor(item, protagonist);
    // Only the first 16 dishes are remembered for the next meal, as the save section has room for
    // no more. Later ones still give their full effects.
    if (itemIndex < 16) {
        eatenIds[itemIndex] = item;
        repeatCounts[itemIndex] = 1;
    }
    // The factor is applied before the repeat penalty and the fraction is cut off: 30 points at
    // 1.25 give 37.
    int32_t points = int32_t(float(msg_eat::ItemNumber(item, 21)) * f);
    if (g_pSaveData != nullptr && item != 0) {
        const uint8_t* meal = g_pSaveData->Section(msg_eat::kLastMealSection);
        // A dish that was also in the last meal loses half its points for each repeat counted
        // there: 150 points with a stored count of 2 become 150 >> 2 = 37. The section is not
        // rewritten until GrantExperience, so two of the same dish in one meal are both judged by
        // the previous meal and earn the same.
        for (int32_t i = 0; i < 16; ++i) {
            uint16_t id, stored;
            std::memcpy(&id, meal + msg_eat::kLastMealIdsAt + 2 * i, 2);
            if (id != item) continue;
            std::memcpy(&stored, meal + msg_eat::kLastMealRepeatsAt + 2 * i, 2);
            // A shift of the whole width would be undefined; past 31 the points are simply gone.
            points = stored >= 31 ? 0 : points >> stored;
            // The count rises by one for the next meal, and 65535 stays where it is because adding
            // one would wrap to 0 and restore full points.
            if (itemIndex < 16) repeatCounts[itemIndex] = stored == 0xFFFF ? stored : uint16_t(stored + 1);
            break;
        }
    }
    experience += points;
    CProtagonistRecord* record = g_pSaveData != nullptr ? g_pSaveData->GetProtagonistRecord(4) : nullptr;
    const int32_t meter = int32_t(float(msg_eat::ItemNumber(item, 23)) * f);
    if (meter != 0 && record != nullptr) record->AddMeter(meter);
    if (Fighter* player = GetPlayerFighter()) {
        const float maxHealth = float(player->GetMaxHealth());
        const float low = msg_eat::ColumnGain(item, 18, maxHealth), high = msg_eat::ColumnGain(item, 19, maxHealth);
        // A high column that is empty or not above the low one gives no spread, and the gain is
        // then the low value.
        const float span = high > low ? high - low : 0.0f;
        // Adding 1 to the span makes the high end reachable: low 100 and high 120 give a remainder
        // of 0 to 20, so 100 to 120 before the taste factor.
        const float health = (low + (span > 0.0f ? float(Random15() % (int32_t(span) + 1)) : 0.0f)) * f;
        if (health != 0.0f) player->AddHealth(int32_t(health));
        const float heat = msg_eat::ColumnGain(item, 20, player->GetMaxHeat()) * f;
        if (heat != 0.0f) player->AddHeat(int32_t(heat));
    }
    RecordDishEaten(item);
    ++itemIndex;
    return item;
}

// Call this once, after the last TakeNextItem. It pays out the collected points, shows the notice
// and replaces the stored last meal.
void CMsgShopEatBase::GrantExperience() {
    int32_t total = halveExperience != 0 ? experience / 2 : experience;
    // A meal whose points were all lost to repeats or halving still pays 1: one point halved is 1
    // / 2 = 0, which is raised to 1 here.
    if (total == 0) total = 1;
    grantedExperience = total;
    if (CProtagonistRecord* record = g_pSaveData != nullptr ? g_pSaveData->GetProtagonistRecord(4) : nullptr)
        record->AddPoints(uint32_t(total));
    FormatExperienceNotice(g_LastExperienceNotice, sizeof g_LastExperienceNotice, total);
    ShowTalkNotice(g_LastExperienceNotice, kExperienceNoticeSeconds, kExperienceNoticeValue);
    if (g_pSaveData != nullptr) {
        uint8_t* meal = g_pSaveData->Section(msg_eat::kLastMealSection);
        // Both arrays are replaced whole, so a dish skipped for one meal loses its repeat count.
        // Writing them any earlier would make the dishes of this meal count as repeats of
        // themselves.
        std::memcpy(meal + msg_eat::kLastMealIdsAt, eatenIds, sizeof eatenIds);
        std::memcpy(meal + msg_eat::kLastMealRepeatsAt, repeatCounts, sizeof repeatCounts);
    }
}

// ---------------------------------------------------------------- eating

CMsgShopEat::CMsgShopEat(int32_t halve, int32_t fade) : CMsgShopEatBase(halve, fade) {
    // Without a record the scene begins in state 9, where Update does nothing, and neither camera
    // nor request is made. States 0 to 8 rely on this and use fileData without a null test.
    if (!FindRecord()) {
        state = 9;
        return;
    }
    CreateCamera();
    if (g_pActionManager != nullptr) g_pActionManager->PushRequest(0);
    // Remembers the request pushed above; state 2 clears it, or the base destructor if the scene
    // ends sooner.
    menuModeOn = 1;
}

// Runs before the base destructor and covers a scene cut short: the item window of state 5 may
// still be open and the dish's scene flag still set.
CMsgShopEat::~CMsgShopEat() {
    if (CActionBase* window = GetActionById(kItemGetWindowActionId)) window->DestroyNow();
    msg_eat::SetSceneFlag(record, 0);
    ShowGaugeManager(0, 0);
}

void CMsgShopEat::Update() {
    timer += 1.0f;
    const float fps = msg_eat::Fps();
    // A press counts half a second after the timer's last reset. State 4 resets it for each dish,
    // so one press cannot run through several of them.
    const bool skip = ConfirmPressed() && timer > fps * 0.5f;
    switch (state) {
    case 0:
        ShowGaugeManager(1, 0);
        Seat();
        SetCamera(fileData->cameraA);
        if (cameraId >= 0)
            if (CActionCameraManager* cameras = msg_eat::Cameras()) cameras->RequestSwitch(cameraId, 0, 0);
        if (fileData->setTalkCamera != 0) SetTalkCameraB();
        msg_eat::SetSceneFlag(record, 1);
        ChooseEating(msg_eat::Purchase(0));
        // Starts the loading early; state 1 asks again each frame until the motion set is in.
        EnsureMotionSetLoaded(eatingGesture);
        state = 1;
        break;
    case 1:
        // A scene that opened with a fade also waits for that fade to finish, so that the gesture
        // does not start during it.
        if (EnsureMotionSetLoaded(eatingGesture) != 0 && (fadeFromBlack == 0 || ScreenFadeIsDone())) {
            if (eatingCue != 0) {
                snd_cue::Play(eatingCue, &m_soundHandle, 0, 0);
                // 0 or more marks m_soundHandle as a sound that still has to be stopped, and -1
                // means there is none.
                eatingSound = 0;
            }
            msg_eat::PlayPlayerGesture(eatingGesture);
            state = 2;
        }
        break;
    case 2:
        // Releases the request from the constructor on the frame after the gesture was started.
        if (menuModeOn != 0 && g_pActionManager != nullptr) g_pActionManager->PushClearRequest();
        menuModeOn = 0;
        state = 3;
        break;
    case 3:
        // The timer has not been reset since the scene was built, so the 1.5 seconds include the
        // loading and the fade. If those took longer, the window opens at once.
        if (timer > fps * 1.5f || skip) {
            OpenTalkWindow();
            state = 4;
        }
        break;
    case 4: {
        // States 4 and 5 alternate, one round per dish, until 0 comes back and the meal is
        // settled.
        const uint16_t item = TakeNextItem();
        if (item != 0) {
            OpenItemGetWindow(item, "%s");
            comment = nullptr;
            state = 5;
        } else {
            if (eatingSound >= 0) snd_cue::Stop(m_soundHandle, 1);
            eatingSound = -1;
            GrantExperience();
            if (talkWindowOpened != 0) CloseTalkWindow();
            if (fadeActive == 0) {
                ScreenFadeSetColor(0, 0, 0, 0);
                ScreenFadeStart(60, 1.0f, 0xFFFF);
                fadeActive = 1;
            }
            state = 6;
        }
        // Starts the display time of state 5, or the wait that runs through states 6 and 7.
        timer = 0.0f;
        break;
    }
    case 5:
        if (timer > fps * 2.0f || skip) {
            // The window goes once its layout has been built, so that it is not torn down while loading.
            auto* window = dynamic_cast<CActionItemGetWindow*>(GetActionById(kItemGetWindowActionId));
            // Leaving the switch here keeps state 5, so the check is repeated next frame. If the
            // window is already gone, the scene simply moves on.
            if (window != nullptr && !window->IsLayoutReady()) break;
            if (window != nullptr) window->DestroyNow();
            state = 4;
        }
        break;
    case 6:
        if (ScreenFadeIsDone()) {
            // The player is put back and the camera removed only after the fade has ended, which
            // hides both jumps.
            EndSeat();
            RemoveCamera();
            state = 7;
        }
        break;
    case 7:
        // Counted from the reset in state 4, so this second includes the time spent fading in
        // state 6.
        if (timer > fps) state = 8;
        break;
    case 8:
        if (fadeActive != 0) {
            ScreenFadeStart(60, 0.0f, 0xFFFF);
            // The fade back is under way, and clearing the flag stops the destructor from starting
            // another.
            fadeActive = 0;
        }
        state = 9;
        break;
    default: break;
    }
}

void CMsgShopEat::Draw() {
    if (state != 5 || comment == nullptr || timer <= msg_eat::Fps() * 0.1f || g_pFont == nullptr) return;
    msg_eat::PlaceTalkText(msg_eat::TalkWindow(), false, GetUiColor(6));
    g_pFont->Printf("%s", comment);
}

// ---------------------------------------------------------------- drinking

CMsgShopDrink::CMsgShopDrink(int32_t halve, int32_t fade) : CMsgShopEatBase(halve, fade) {
    // As with the meal, a missing record leads straight to the last state, here 12, so the other
    // states can use fileData and record without testing them.
    if (!FindRecord()) {
        state = 12;
        return;
    }
    CreateCamera();
    if (g_pActionManager != nullptr) g_pActionManager->PushRequest(0);
    menuModeOn = 1;
}

CMsgShopDrink::~CMsgShopDrink() {
    // playerHidden means that SetHidden(0) has been called and the matching SetHidden(1) is still
    // owed.
    if (Fighter* player = GetPlayerFighter(); player != nullptr && playerHidden != 0) player->SetHidden(1);
    msg_eat::SetSceneFlag(record, 0);
    msg_eat::SetSecondSceneFlag(record, 0);
}

bool CMsgShopDrink::NextLine() {
    // The index moves before it is used, and the first null line ends the talk, so lines that
    // follow a gap are not reached.
    ++lineIndex;
    line = record != nullptr && lineIndex >= 0 && lineIndex < 6 ? record->lines[lineIndex] : nullptr;
    if (line != nullptr && GetLanguageIndex() == 3 && g_pFont != nullptr) {
        // The wrapped copy lives in the scene's own buffer and is overwritten by the next call, so
        // line stays valid only until then.
        g_pFont->WordWrap(wrapped, line, 1040, "\n", int32_t(sizeof wrapped));
        line = wrapped;
    }
    return line != nullptr;
}

void CMsgShopDrink::Update() {
    timer += 1.0f;
    const float fps = msg_eat::Fps();
    const bool confirm = ConfirmPressed();
    switch (state) {
    case 0:
        Seat();
        // Camera B frames the talk, state 7 cuts to camera A for the drinking, and state 8 returns
        // to B.
        SetCamera(fileData->cameraB);
        if (Fighter* player = GetPlayerFighter()) {
            player->SetHidden(0);
            playerHidden = 1;
        }
        if (cameraId >= 0)
            if (CActionCameraManager* cameras = msg_eat::Cameras()) cameras->RequestSwitch(cameraId, 0, 0);
        msg_eat::SetSceneFlag(record, 1);
        msg_eat::SetSecondSceneFlag(record, 0);
        ChooseEating(msg_eat::Purchase(0));
        EnsureMotionSetLoaded(eatingGesture);
        OpenTalkWindow();
        if (fileData->pouringText != nullptr) msg_eat::TalkCommand(eMessageNamePlateOn);
        timer = 0.0f;
        state = fadeFromBlack != 0 ? 1 : 2;
        break;
    case 1:
        if (ScreenFadeIsDone()) state = 2;
        break;
    case 2:
        if (menuModeOn != 0 && g_pActionManager != nullptr) g_pActionManager->PushClearRequest();
        menuModeOn = 0;
        state = 3;
        break;
    case 3: {
        CActionMessage* w = msg_eat::TalkWindow();
        // Waits for the window to report itself open, and for more than four frames in either
        // case. With no window at all the scene goes on without one.
        if ((w == nullptr || w->IsOpen() != 0) && timer > 4.0f) {
            // The index of the last line present, which Draw uses to tell a pause between lines
            // from the end of the talk.
            lastLine = -1;
            for (int32_t i = 0; i < 6; ++i)
                if (record->lines[i] != nullptr) lastLine = i;
            state = 4;
        }
        break;
    }
    case 4:
        // Takes the next line, or closes the window and goes on to the drinking when there is
        // none. The timer restarts either way, so each line types in from its first character.
        if (NextLine()) {
            state = 5;
        } else {
            if (talkWindowOpened != 0) CloseTalkWindow();
            state = 6;
        }
        timer = 0.0f;
        break;
    case 5: {
        // The line types in by its visible characters (a Japanese character is several bytes, a tag none).
        const int32_t length = CountChars(line);
        // One more character appears every two frames: a timer of 11 shows 5.
        const int32_t shown = int32_t(timer / 2.0f);
        const bool advance = confirm || ConfirmHeldFast();
        if (shown < length) {
            msg_eat::TalkCommand(eMessagePageEndOff);
            // The file's typing sound: an index into the message cue table, which has twelve entries.
            const int32_t cue = fileData->typingCueIndex;
            if (int32_t(timer) % 4 == 0 && cue >= 0 && cue < 12) snd_cue::Play(GetTypingCueTable()[cue], nullptr, 0, 0);
            if (advance) {
                // Jumps to the moment at which the whole line is visible: for 20 characters the
                // timer becomes 40, and 40 / 2 = 20.
                timer = float(2 * length);
                snd_cue::Play(0x10000, nullptr, 0, 0);
            }
        } else {
            msg_eat::TalkCommand(eMessagePageEndOn);
            // A full line stays for a moment before a press or held buttons can move on. At 60
            // frames per second, 20 characters need timer / 2 above 26, so more than 12 frames
            // after the line is complete.
            if (advance && timer / 2.0f > float(length) + fps * 0.1f) {
                snd_cue::Play(0x10020, nullptr, 0, 0);
                state = 4;
            }
        }
        break;
    }
    case 6:
        // The loading was started in state 0; until it is done this state repeats and nothing has
        // been pushed or played yet.
        if (EnsureMotionSetLoaded(eatingGesture) == 0) break;
        if (g_pActionManager != nullptr) g_pActionManager->PushRequest(0);
        menuModeOn = 1;
        if (eatingCue != 0) {
            snd_cue::Play(eatingCue, &m_soundHandle, 0, 0);
            eatingSound = 0;
        }
        msg_eat::PlayPlayerGesture(eatingGesture);
        state = 7;
        break;
    case 7:
        // The cut to camera A comes one frame after the gesture was started, together with the
        // release of the request pushed in state 6.
        SetCamera(fileData->cameraA);
        if (Fighter* player = GetPlayerFighter(); player != nullptr && playerHidden != 0) {
            player->SetHidden(1);
            playerHidden = 0;
        }
        if (menuModeOn != 0 && g_pActionManager != nullptr) g_pActionManager->PushClearRequest();
        menuModeOn = 0;
        timer = 0.0f;
        state = 8;
        break;
    case 8: {
        const bool skip = confirm && timer > fps * 0.5f;
        // Only a skip cuts the sound here. When the gesture or the time ends the drink, the sound
        // plays on until the scene is deleted.
        if (skip && eatingSound >= 0) {
            snd_cue::Stop(m_soundHandle, 1);
            eatingSound = -1;
        }
        // The drink ends with the gesture (without a player or talk module only the time or a skip end it).
        TalkModule* talk = msg_eat::PlayerTalkModule();
        const bool gestureDone = talk != nullptr && talk->IsIdle() != 0;
        if (gestureDone || timer > fps * 7.0f || skip) {
            SetCamera(fileData->cameraB);
            // All drinks take effect in this one frame, without an item window for each. The loop
            // must finish before GrantExperience, which pays out the sum it builds.
            while (TakeNextItem() != 0) {
            }
            GrantExperience();
            if (g_pActionManager != nullptr) g_pActionManager->PushRequest(0);
            menuModeOn = 1;
            state = 9;
        }
        break;
    }
    case 9:
        if (Fighter* player = GetPlayerFighter()) {
            player->SetHidden(0);
            playerHidden = 1;
        }
        // Swaps the two scene flags: the first is set while the drink is poured and drunk, the
        // second for the closing shot of state 10.
        msg_eat::SetSceneFlag(record, 0);
        msg_eat::SetSecondSceneFlag(record, 1);
        if (menuModeOn != 0 && g_pActionManager != nullptr) g_pActionManager->PushClearRequest();
        menuModeOn = 0;
        timer = 0.0f;
        state = 10;
        break;
    case 10:
        if (timer > fps * 4.0f || (confirm && timer > fps * 0.5f)) {
            if (g_pActionManager != nullptr) g_pActionManager->PushRequest(0);
            // No later state clears this request, so it stays until the base destructor releases
            // it.
            menuModeOn = 1;
            state = 11;
        }
        break;
    case 11:
        EndSeat();
        state = 12;
        break;
    default: break;
    }
}

void CMsgShopDrink::Draw() {
    if ((state != 4 && state != 5) || g_pFont == nullptr) return;
    CActionMessage* window = msg_eat::TalkWindow();
    // State 4 lasts a frame between two lines, and keeping this text during it prevents a flicker.
    // After the last line the second condition fails and the text goes.
    if (fileData != nullptr && fileData->pouringText != nullptr && (state == 5 || lineIndex < lastLine)) {
        msg_eat::PlaceTalkText(window, true, GetUiColor(1));
        g_pFont->Printf("%s", fileData->pouringText);
    }
    if (state == 5 && line != nullptr) {
        // The first timer / 2 visible characters, whole.
        // The font's own formatter takes no precision: the shown part is copied out first.
        const char* end = SkipChars(line, int32_t(timer / 2.0f));
        char shown[sizeof wrapped];
        // The pointer difference is a count of bytes, as the precision requires, while the typing
        // speed counts characters. The size limit ends the copy with a zero even for a line longer
        // than the buffer.
        std::snprintf(shown, sizeof shown, "%.*s", int32_t(end - line), line);
        msg_eat::PlaceTalkText(window, false, GetUiColor(1));
        g_pFont->Printf("%s", shown);
    }
}

// ---------------------------------------------------------------- production

CMsgShopEatProduction::CMsgShopEatProduction(int32_t fadeFromBlack) {
    // The table has to be current before it is read below and before the scene constructor
    // searches it for a record.
    RefreshEatSceneSources();
    // When both slots are filled, slot 0 decides whether a meal or a drink is played.
    fileData = g_EatSceneSources[0] != nullptr ? g_EatSceneSources[0] : g_EatSceneSources[1];
    if (fileData == nullptr) {
        phase = 2;
        return;
    }
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_MSG, 0);
    if (fileData->shopKind == msg_eat::kBarShopKind) scene = new (std::nothrow) CMsgShopDrink(0, fadeFromBlack);
    else scene = new (std::nothrow) CMsgShopEat(0, fadeFromBlack);
    vqd::heap_pop_category();
    if (CMsgPlay* player = GetCurrentMsgPlay()) player->SetSuspended(0);
    CActionMessage* w = msg_eat::TalkWindow();
    if (w != nullptr && w->IsOpen() != 0) {
        w->Control(eMessageClose);
        // Only a window that was open beforehand is reopened by the destructor.
        talkWindowWasOpen = 1;
    }
}

CMsgShopEatProduction::~CMsgShopEatProduction() {
    if (talkWindowWasOpen != 0) msg_eat::TalkCommand(eMessageOpen);
    if (CMsgPlay* player = GetCurrentMsgPlay()) player->SetSuspended(1);
    delete scene;
}

void CMsgShopEatProduction::Update() {
    if (phase == 0) phase = 1;
    if (phase != 1 || scene == nullptr) return;
    scene->Update();
    if (scene->IsFinished()) {
        // Deleting the scene at once makes its destructor restore collision, fades and requests in
        // the same frame in which phase 2 is reached.
        delete scene;
        scene = nullptr;
        phase = 2;
    }
}

// ---------------------------------------------------------------- the shop files' side

namespace {
namespace msg_eat_files {
EatSceneSource g_fromFiles[2];

// A camera block: its look-at point, its eye, its field of view.
EatSceneSource::Camera ReadCamera(const uint8_t* image, uint32_t at) {
    // Starts from zeros, so the fourth components, which SetCamera copies along, are defined
    // although the file has only three.
    EatSceneSource::Camera c{};
    for (int32_t i = 0; i < 3; ++i) {
        // The block is 28 bytes long: look-at at 0, 4 and 8, eye at 12, 16 and 20, field of view
        // at 24.
        c.lookAt[i] = shop_file::F32(image, at + 4 * uint32_t(i));
        c.eye[i] = shop_file::F32(image, at + 12 + 4 * uint32_t(i));
    }
    c.fovDegrees = shop_file::F32(image, at + 24);
    return c;
}
}  // namespace msg_eat_files
}  // namespace

// The texts in the result are pointers into the image and not copies, so the source is usable only
// while the file stays loaded. It gives false for a null argument alone, and leaves the output
// untouched then.
bool ReadEatSceneSource(const uint8_t* image, bool bar, EatSceneSource* out) {
    using namespace shop_file;
    if (image == nullptr || out == nullptr) return false;
    *out = EatSceneSource{};
    out->shopKind = int32_t(U32(image, kKindAt));
    out->seatMotionName = Text(image, kSeatMotionAt);
    out->seatDuringScene = image[kSeatDuringSceneAt];
    out->seatAfterScene = image[kSeatAfterSceneAt];
    out->setTalkCamera = image[kSetTalkCameraAt];
    for (int32_t i = 0; i < 3; ++i) out->seatPosition[i] = F32(image, kSeatPositionAt + 4 * uint32_t(i));
    out->seatHeading = int32_t(U32(image, kSeatHeadingAt));
    out->cameraA = msg_eat_files::ReadCamera(image, kCameraAAt);
    out->cameraB = msg_eat_files::ReadCamera(image, kCameraBAt);
    // Only bar files are read for these fields; for a restaurant they keep their defaults from the
    // reset above.
    if (bar) {
        out->pouringText = Text(image, kPouringTextAt);
        out->typingCueIndex = int32_t(U32(image, kPouringSoundAt));
    }
    // The two kinds of file have records of different sizes, so a wrong bar argument would
    // misplace every record after the first.
    const uint32_t recordBytes = bar ? kBarRecordBytes : kRestaurantRecordBytes;
    const uint32_t count = U16(image, kGoodsCountAt);
    for (uint32_t i = 0; i < count; ++i) {
        // A count beyond what the file holds keeps the records it does hold.
        const uint8_t* r = GoodsRecord(image, recordBytes, i);
        if (r == nullptr) break;
        EatSceneSource::Goods& g = out->goods.emplace_back();
        g.item = U16(r, kRecItemAt);
        g.sceneFlagGroup = U16(r, kRecEatenGroupAt);
        g.sceneFlagBit = U16(r, kRecEatenBitAt);
        if (bar) {
            g.secondFlagGroup = U16(r, kRecSecondGroupAt);
            g.secondFlagBit = U16(r, kRecSecondBitAt);
            for (int32_t k = 0; k < kDrinkTexts; ++k)
                g.lines[k] = reinterpret_cast<const char*>(Target(r + kRecDrinkTextsAt + 4 * uint32_t(k)));
        }
    }
    return true;
}

// Brings the source table in line with the files now held by the conversation. Both ways of
// starting a scene call it first.
void RefreshEatSceneSources() {
    CCCC* c = GetMsgConversation();
    for (int32_t slot = 0; slot < 2; ++slot) {
        auto* file = c != nullptr ? dynamic_cast<CFileMsgShopBase*>(c->shopFiles[slot]) : nullptr;
        const uint8_t* image = file != nullptr ? file->Image() : nullptr;
        const bool eating = file != nullptr && (file->Kind() == ShopFileKind::Restaurant || file->Kind() == ShopFileKind::Bar);
        // Each slot reuses its own static source. A running scene's fileData may point at it, so a
        // refresh during a scene changes what that scene reads.
        EatSceneSource& own = msg_eat_files::g_fromFiles[slot];
        if (eating && image != nullptr && ReadEatSceneSource(image, file->Kind() == ShopFileKind::Bar, &own)) {
            // The branch below clears an entry only if it points at this slot's own source, so one
            // installed from elsewhere survives a refresh without a file.
            g_EatSceneSources[slot] = &own;
        } else if (g_EatSceneSources[slot] == &own) {
            // The parked file is gone: its texts went with it.
            g_EatSceneSources[slot] = nullptr;
        }
    }
}

namespace {
namespace msg_eat_ops {
void* Create(int32_t drink, int32_t halve, int32_t fade) {
    RefreshEatSceneSources();
    // Held as a base pointer so that the void pointer handed out is one to the base, which is the
    // type that Scene casts back to.
    CMsgShopEatBase* scene = nullptr;
    if (drink != 0) scene = new (std::nothrow) CMsgShopDrink(halve, fade);
    else scene = new (std::nothrow) CMsgShopEat(halve, fade);
    return scene;
}
CMsgShopEatBase* Scene(void* s) { return static_cast<CMsgShopEatBase*>(s); }
void Update(void* s) {
    if (s != nullptr) Scene(s)->Update();
}
// A null scene counts as finished, so a failed allocation ends the meal and does not leave the
// caller waiting.
int32_t IsFinished(void* s) { return s == nullptr || Scene(s)->IsFinished() ? 1 : 0; }
int32_t IsShowing(void* s) { return s != nullptr && Scene(s)->IsShowing() ? 1 : 0; }
void Draw(void* s) {
    if (s != nullptr) Scene(s)->Draw();
}
// Deleting a null pointer does nothing by the rules of the language, so no test is needed here.
void Destroy(void* s) { delete Scene(s); }
}  // namespace msg_eat_ops
}  // namespace

void InstallShopEatingScenes() {
    // The entries are matched by position, so their order has to follow the fields of
    // ShopEatingSceneOps.
    g_ShopEatingSceneOps = ShopEatingSceneOps{&IsDishEaten,          &msg_eat_ops::Create, &msg_eat_ops::Update,
                                              &msg_eat_ops::IsFinished, &msg_eat_ops::IsShowing, &msg_eat_ops::Draw,
                                              &msg_eat_ops::Destroy};
}
