/*
 * Runs the dress-up edit of the current hostess, from loading the item list and icons to the
 * closing show and final fade. Update is a state machine: bits in m_flags choose the top menu, a
 * category, its sublevel, a prompt or a description. A screen that closes sets m_wait, and when
 * that runs out kFirstFrame tells the next one to open its panels. Changes go straight into the
 * hostess's record through m_appearance, so two snapshots hold the looks that cancel and reset
 * return to. Purchases and their cost collect in m_own until CommitEdit charges the funds, saves
 * the ownership bits and picks the closing show.
 */
#include "src/minigame/02CabaIkusei/cabaiku_editor.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "engine/base/heap.h"
#include "engine/input/input_keyboard.h"
#include "engine/input/input_mouse.h"
#include "port/button_assignment.h"
#include "src/action/action_base.h"
#include "src/action/action_fade_length.h"
#include "src/action/action_frame_double_step.h"
#include "src/action/action_manager.h"
#include "src/action/screen_fade.h"
#include "src/effect/screen_effect_manager.h"
#include "src/file/file_archive_tex.h"
#include "src/file/file_cabaiku.h"
#include "src/hact/hact_manager.h"
#include "src/hact/hact_play_data.h"
#include "src/hact/hact_table.h"
#include "src/light_manager/light_manager.h"
#include "src/minigame/02CabaIkusei/cabaiku_camera.h"
#include "src/minigame/02CabaIkusei/cabaiku_edit_human.h"
#include "src/minigame/02CabaIkusei/cabaiku_effects.h"
#include "src/minigame/02CabaIkusei/cabaiku_figure.h"
#include "src/minigame/02CabaIkusei/cabaiku_game_menu.h"
#include "src/minigame/02CabaIkusei/cabaiku_manager.h"
#include "src/minigame/02CabaIkusei/cabaiku_office.h"
#include "src/minigame/02CabaIkusei/cabaiku_save.h"
#include "src/msg/scenario_state.h"
#include "src/save_data/save_data.h"
#include "src/sixaxis_listener.h"
#include "src/sixaxis_slot.h"
#include "src/snd_stream_port_adx2/snd_stream.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/wanderer/random15.h"

using namespace cabaiku_edit;

namespace {
namespace cabaiku_editor {

constexpr const char* kItemListPath = "data/minigame/cabaiku/cabaiku_item_list.bin";
constexpr const char* kIconPackPath = "data/minigame/cabaiku/cabaiku_item_icon.par";
constexpr uint32_t kIconPackHeap = 10;
constexpr const char* kEverydayRefusal = "衣装選択で普段着から\n着替えてください";
constexpr const char* kFundsRefusal = "資金が足りていません";
constexpr const char* kResetPrompt = "設定をリセットしますか？";
constexpr const char* kFinishPrompt = "設定を完了しますか？";
constexpr const char* kEverydayDecideRefusal = "普段着に着替える事は\n出来ません";
constexpr uint32_t kUp = 1u << 28, kDown = 1u << 29, kLeft = 1u << 30, kRight = 1u << 31;
constexpr uint32_t kDescriptionButton = 1u << 3;
constexpr uint32_t kAppearanceBytes = cabaiku_block::kAppearanceBytes;
// Byte offsets inside the appearance block. The values are stored as bytes but read back as
// int8_t, so 0xFF means -1; for the dress that stands for everyday clothes.
constexpr uint32_t kDressAt = 98, kDressColourAt = 99, kHairAt = 96, kHairColourAt = 97;
constexpr int32_t kActionSeven = 7;
constexpr int32_t kEditLightSet = 1000;
// This table and the two below are indexed by accessory slot and must keep the same order. Slot 0,
// for example, plays effect 7, uses camera preset 10 and highlights mask 1. Slots 6 and 7 share
// effect 17 and preset 18 but differ in their masks, 256 and 32.
constexpr int32_t kAccessoryEffect[kCabaikuAccessorySlots] = {7, 9, 10, 13, 15, 16, 17, 17};
constexpr int32_t kAccessoryCamera[kCabaikuAccessorySlots] = {10, 11, 12, 14, 16, 17, 18, 18};
constexpr uint32_t kAccessoryFocus[kCabaikuAccessorySlots] = {1, 2, 4, 16, 64, 128, 256, 32};

bool Named(int32_t n) { return CScenarioState::TestNamedFlag(n, 1) != 0; }
void Cue(uint32_t cue) { snd_cue::Play(cue, nullptr, 0, 0); }

int32_t Funds() { return g_pSaveData != nullptr ? g_pSaveData->GetCounter(kFundsCounter) : 0; }

// Turns the edit's lighting on (set 1000) or back to set 0. The constructor and destructor pair
// the two calls, and the heat action show switches it off and on again in between.
void SetEditLights(bool on) {
    CActLightManager* lights = GetLightManager();
    if (lights == nullptr) return;
    if (lights->SwitchLightFiles(-1, on ? kEditLightSet : 0, 1) != 0) lights->StartLightBlend();
    lights->LoadLightFiles(0);
    lights->lightsLocked = on ? 1 : 0;
}

void StartEditScreenEffect() {
    CScreenEffectManager* effects = GetScreenEffectManager();
    if (effects == nullptr) return;
    // The block mixes floats and integers in 32-bit words. The seven floats are copied first and
    // fill words 0 to 6; words 3 and 6 are then overwritten with the integer 100, so moving the
    // copy below those lines would lose both values. Word 12 takes the bit pattern of 1.0f.
    uint32_t block[16] = {};
    const float floats[7] = {4.0f, 0.002f, 2.0f, 0.0f, 1.0f, 2.0f, 0.0f};
    std::memcpy(block, floats, sizeof floats);
    block[3] = 100;
    block[6] = 100;
    const float one = 1.0f;
    std::memcpy(&block[12], &one, 4);
    effects->Start(3, block);
}

// Tests an item as if this turn's unlock had not happened: the flag of the current step is cleared
// for the test and then put back as it was. Step 4, for instance, hides flag 757. A state that is
// not valid counts as step 0.
bool AvailableWithoutLatest(const CFileCabaikuItem& t, uint32_t row, void*) {
    CabaikuTrainingState state = GetCabaikuTrainingState();
    const int32_t step = state.IsValid() ? state.Bytes()[cabaiku_block::kUnlockStepAt] : 0;
    // 255: no event was chosen this turn, so nothing is newly unlocked.
    if (step < 0 || step > 9) return t.IsAvailable(row) != 0;
    const int32_t flag = 753 + step;
    const bool was = Named(flag);
    CScenarioState::SetNamedFlag(flag, 0);
    const bool available = t.IsAvailable(row) != 0;
    // Restoring the remembered value instead of setting 1 matters because BuildItemEntries may
    // already have cleared the flag; it must then stay clear until that method puts it back.
    CScenarioState::SetNamedFlag(flag, was ? 1 : 0);
    return available;
}

int32_t IconOf(const char* name, void* pack) { return static_cast<const CFileArchiveTex*>(pack)->FindTexture(name); }

// Colour callback for CabaikuComputeStyleValues, with the CCabaiku owner as its context. It
// returns false for a null owner or an index outside the row's colours and leaves both outputs
// untouched.
bool ColourOf(void* owner, int32_t row, int32_t index, float* s, float* v) {
    const CCabaiku* o = static_cast<const CCabaiku*>(owner);
    if (o == nullptr || index < 0 || uint32_t(index) >= o->GetMakeupColorCount(row)) return false;
    float hsv[4] = {};
    o->GetMakeupColor(hsv, row, index);
    *s = hsv[1];
    *v = hsv[2];
    return true;
}

}  // namespace cabaiku_editor
}  // namespace

// Picks the music by rank band: 21 and up, 11 to 20, and 10 or lower. A rank of exactly 20 gets
// the second track, and a girl record that is not valid counts as rank 0 and gets the third.
const char* CabaikuEditMusic(int32_t rank) {
    if (rank > 20) return "data/sound/stream/minig_caba_custmize_01.adx";
    if (rank > 10) return "data/sound/stream/minig_caba_custmize_02.adx";
    return "data/sound/stream/minig_caba_custmize_03.adx";
}

// Chooses four columns when the count divides by 4 and five otherwise. 8 gives 4 by 2, 15 gives 5
// by 3, and 20, which fits both, gives 4 by 5. A count of zero or less gives five columns and no
// rows; null outputs are skipped.
void CabaikuColourGrid(int32_t n, int32_t* columns, int32_t* rows) {
    const int32_t c = n > 0 && n % 4 == 0 ? 4 : 5;
    if (columns != nullptr) *columns = c;
    if (rows != nullptr) *rows = n > 0 ? n / c : 0;
}

// The window shows seven rows, so seven items or fewer need no arrows. With 10 items and first at
// 3, rows 3 to 9 are visible: the top arrow shows and the bottom one does not, because 3 + 7 is
// not below 10.
void CabaikuScrollArrows(int32_t count, int32_t first, bool* top, bool* bottom) {
    const bool scrolls = count > 7;
    if (top != nullptr) *top = scrolls && first > 0;
    if (bottom != nullptr) *bottom = scrolls && first + 7 < count;
}

// Returns 1 for everyday clothes, 2 for too little money and 0 when the edit may finish. Clothes
// are tested first, so that refusal wins when both apply. Funds equal to the cost are enough.
int32_t CabaikuFinishRefusal(int32_t dressNumber, int32_t funds, int32_t cost) {
    if (dressNumber == -1) return 1;
    if (funds < cost) return 2;
    return 0;
}

CCabaikuEdit::CCabaikuEdit(CCameraCabaiku* camera, CCSEObjAll* layout, const uint8_t* nameBlock, CCabaiku* owner)
    : m_owner(owner), m_camera(camera) {
    using namespace cabaiku_editor;
    COwnedSIXAXISListener::Attach(&m_listener, 0, 7);
    // The screen starts covered; the start step in Update fades it to 0 once the files and the
    // background are ready.
    ScreenFadeSetAlpha(1.0f);
    CabaikuGirlRecord girl = GetCurrentCabaikuGirl();
    // This is a pointer into the girl's record, not a copy. Edits through it are what
    // ApplyStyleTraining later reads as the new look.
    m_appearance = girl.Bytes();
    const int32_t rank = girl.IsValid() ? girl.Values().Rank() : 0;
    m_music = int32_t(snd_stream::PlayAdxFade(CabaikuEditMusic(rank), 0, 100, 0, 0));
    m_items = new CFileCabaikuItem(kItemListPath, 2, 0);
    m_icons = new CFileArchiveTex(kIconPackPath, kIconPackHeap, 0, nullptr, 0, false, true);
    // Snapshot A follows the last confirmed look and is what cancelling a category restores.
    // Snapshot B keeps the look the edit began with, for the reset and for the "before" side of
    // the style training.
    if (m_appearance != nullptr) {
        std::memcpy(m_snapshotA, m_appearance, kAppearanceBytes);
        std::memcpy(m_snapshotB, m_appearance, kAppearanceBytes);
    }
    CabaikuTrainingState state = GetCabaikuTrainingState();
    if (state.IsValid())
        m_own.Load(CabaikuReadBits128(state.Bytes() + cabaiku_block::kOwnedItemsAt),
                   CabaikuReadBits128(state.Bytes() + cabaiku_block::kOwnedColoursAt));
    // Without flag 650 the edit opens straight in the dress list, whose own camera is preset 2;
    // otherwise it opens in the top menu with preset 1.
    if (m_camera != nullptr) m_camera->SnapToPreset(Named(650) ? 1 : 2);
    m_face = new CCabaikuFace(m_camera != nullptr ? m_camera->m_eye : nullptr);
    // The figure is given the face, so the face must be created before it and deleted after it.
    m_human = new CCabaikuEditHuman(m_face);
    m_cse = new CCabaikuEditCse(layout, nameBlock, 0);
    m_effect = new CCabaikuEditEffect();
    if (CActionBase* seven = GetActionById(kActionSeven)) seven->SetFlag3(1);
    SetEditLights(true);
    StartEditScreenEffect();
}

// Undoes the constructor's global changes (screen effect 3, edit lights, flag 3 of action 7) and
// then frees the owned objects, the figure before the face it refers to.
CCabaikuEdit::~CCabaikuEdit() {
    using namespace cabaiku_editor;
    if (CScreenEffectManager* effects = GetScreenEffectManager()) effects->ResetEffect(3);
    SetEditLights(false);
    if (CActionBase* seven = GetActionById(kActionSeven)) seven->SetFlag3(0);
    delete m_effect;
    delete m_cse;
    delete m_human;
    delete m_face;
    m_catalogue.Clear();
    delete m_icons;
    delete m_items;
    // StartEndFade sets m_music to -1 after starting its own fade-out, so the music is cut here
    // only when the edit ends without that fade.
    if (m_music >= 0) snd_stream::Stop(uint32_t(m_music), 0);
    COwnedSIXAXISListener::Release(&m_listener);
}

// Timers count in these steps: two for a doubled frame, one otherwise. They are therefore clamped
// at zero when lowered, since a step of two can pass it.
int32_t CCabaikuEdit::Step() const { return FrameDoubleStep != 0 ? 2 : 1; }

// Builds the catalogue from the item list. It needs both files loaded, and Update calls it behind
// kCatalogueBuilt, a bit that the reset keeps, so the entries stay in place through a reset.
void CCabaikuEdit::BuildItemEntries() {
    CabaikuCatalogueOptions options;
    options.everydayRow = !cabaiku_editor::Named(650);
    options.badges = cabaiku_editor::Named(765);
    options.icon = cabaiku_editor::IconOf;
    options.iconContext = m_icons;
    // Items behind an unlock step stay out of the edit until flag 1267 opens them all; the story's flags are
    // put back afterwards.
    bool held[10] = {};
    // The flags must be cleared before Build, which tests them through AvailableWithoutLatest, and
    // put back after it. held marks just those that were set: if 753 and 756 were on, those two
    // are turned on again and the rest stay off.
    if (!cabaiku_editor::Named(1267))
        for (int32_t i = 0; i < 10; ++i)
            if ((held[i] = cabaiku_editor::Named(753 + i))) CScenarioState::SetNamedFlag(753 + i, 0);
    // The entry arrays belong to the game's heap category 2.
    vqd::heap_push_category(2, 0);
    m_catalogue.Build(*m_items, options, cabaiku_editor::AvailableWithoutLatest, nullptr);
    // The pop must match the push above, or later allocations would land in the wrong heap
    // category.
    vqd::heap_pop_category();
    for (int32_t i = 0; i < 10; ++i)
        if (held[i]) CScenarioState::SetNamedFlag(753 + i, 1);
}

// Loads ownership from the saved bits and adds the starting items. It needs a built catalogue for
// the grant. The reset calls it again: purchases reach the saved bits only in CommitEdit, so
// reloading them drops what was picked since.
void CCabaikuEdit::InitOwnership() {
    CabaikuTrainingState state = GetCabaikuTrainingState();
    if (state.IsValid())
        m_own.Load(CabaikuReadBits128(state.Bytes() + cabaiku_block::kOwnedItemsAt),
                   CabaikuReadBits128(state.Bytes() + cabaiku_block::kOwnedColoursAt));
    else
        m_own.Load({}, {});
    const uint8_t* a = m_appearance != nullptr ? m_appearance : m_snapshotB;
    using cabaiku_editor::Named;
    m_own.GrantStart(m_catalogue, Named(935), Named(934), Named(937), Named(936), int8_t(a[cabaiku_editor::kHairAt]),
                     int8_t(a[cabaiku_editor::kHairColourAt]), GetCabaikuDressOption(kCabaikuNailSlot, a));
}

// Scores whichever appearance block is passed in, so the same code serves the live look for the
// hint and both sides of the training comparison.
void CCabaikuEdit::ComputeStyleValues(const uint8_t* appearance, float (&out)[4]) const {
    CabaikuStyleInputs in;
    in.catalogue = &m_catalogue;
    in.colour = cabaiku_editor::ColourOf;
    in.colourContext = m_owner;
    in.flag748 = cabaiku_editor::Named(748);
    CabaikuComputeStyleValues(in, appearance, out);
}

// Runs once per frame on the live look. Bit 8 of the face's flags is cleared as soon as one of the
// four style values is above 5000 and set when none is; exactly 5000 does not count as above.
void CCabaikuEdit::UpdateStyleHint() {
    if (m_appearance == nullptr || m_face == nullptr) return;
    float v[4];
    ComputeStyleValues(m_appearance, v);
    const bool high = std::any_of(std::begin(v), std::end(v), [](float x) { return x > 5000.0f; });
    if (high) m_face->m_flags &= ~(1u << 8);
    else m_face->m_flags |= 1u << 8;
}

// Turns the difference between the starting look and the edited one into stat changes. CommitEdit
// calls it before testing kNoStyleChange and kAllStylesLow, because this is where those two bits
// are set.
void CCabaikuEdit::ApplyStyleTraining() {
    CabaikuGirlRecord girl = GetCurrentCabaikuGirl();
    if (!girl.IsValid()) return;
    CabaikuValues values = girl.Values();
    CabaikuTrainingInputs in;
    // Before is the look at the start of the edit, after is the live record, so every category
    // confirmed in between counts as one change.
    ComputeStyleValues(m_snapshotB, in.before);
    ComputeStyleValues(girl.Bytes(), in.after);
    // Without the manager the factors keep the values that CabaikuTrainingInputs starts with.
    if (CActionCabaikuManager* m = g_pCabaikuManager) {
        for (int32_t k = 0; k < 4; ++k) in.factor[k] = m->GetFactor(CabaikuFactor(kCabaikuNeatFactor + k));
        in.motivationFactor = m->GetFactor(kCabaikuMotivationFactor);
        in.stressFactor = m->GetFactor(kCabaikuStressFactor);
    }
    CabaikuTrainingState state = GetCabaikuTrainingState();
    in.lossBits = state.IsValid() ? state.FlagWord() & 0xFu : 0u;
    in.flag650 = cabaiku_editor::Named(650);
    // The old values are copied out first, since the results below are written into the same
    // record.
    int16_t stored[4];
    for (int32_t k = 0; k < 4; ++k) stored[k] = values.StoredStyle(k);
    int16_t motivation = values.Motivation(), stress = values.Stress();
    const CabaikuTrainingOutcome o = CabaikuStyleTraining(in, stored, motivation, stress);
    if (o.noChange) m_flags |= kNoStyleChange;
    if (o.allLow) m_flags |= kAllStylesLow;
    if (o.storeValues)
        for (int32_t k = 0; k < 4; ++k) values.Set(cabaiku_block::kStoredStyleAt + 2 * uint32_t(k), o.stored[k]);
    values.Bytes()[cabaiku_block::kDominantStyleAt] = o.dominant;
    // Unlike the stored styles above, the four appearance styles are written whatever storeValues
    // says. They are 16-bit values two bytes apart.
    for (int32_t k = 0; k < 4; ++k)
        CabaikuWrite16(girl.Bytes() + cabaiku_block::kAppearanceStyleAt + 2 * uint32_t(k), uint16_t(int16_t(o.newValues[k])));
    values.Set(cabaiku_block::kMotivationAt, motivation);
    values.Set(cabaiku_block::kStressAt, stress);
    // The manager keeps a running total for the day, so the change is added to it rather than
    // replacing it.
    if (CActionCabaikuManager* m = g_pCabaikuManager) m->SetStressToday(int16_t(m->GetStressToday() + o.stressDelta));
}

// Makes the edit final. The order matters: funds and ownership are saved first, then the training
// runs, then its flags choose the closing show, and the dress check comes last because it reads
// the saved ownership bits.
void CCabaikuEdit::CommitEdit() {
    if (g_pSaveData != nullptr) g_pSaveData->AddCounter(kFundsCounter, -m_own.cost, 0, 0, 4);
    // Clearing the cost right after the charge keeps a second call from charging the same
    // purchases again.
    m_own.cost = 0;
    CabaikuTrainingState state = GetCabaikuTrainingState();
    if (state.IsValid()) {
        CabaikuBits128 owned = CabaikuReadBits128(state.Bytes() + cabaiku_block::kOwnedItemsAt);
        CabaikuBits128 colours = CabaikuReadBits128(state.Bytes() + cabaiku_block::kOwnedColoursAt);
        // The new bits are merged into the saved ones, so items owned from earlier edits are kept.
        owned.Or(m_own.purchases);
        colours.Or(m_own.colourPurchases);
        CabaikuWriteBits128(state.Bytes() + cabaiku_block::kOwnedItemsAt, owned);
        CabaikuWriteBits128(state.Bytes() + cabaiku_block::kOwnedColoursAt, colours);
    }
    if (m_owner != nullptr) m_owner->RefreshTrainingFactors();
    // Flag 996 skips the training. Neither result flag is then set by it, and the choice below
    // goes to the heat action.
    if (!cabaiku_editor::Named(996)) ApplyStyleTraining();
    // A look that changed nothing (or left every style low) closes with the before-after display; any other
    // with one of the four closing heat actions.
    if ((m_flags & (kAllStylesLow | kNoStyleChange)) != 0) {
        m_flags |= kBeforeAfter;
    } else {
        // The variant comes from the generator's state before the call, not from its result. It is
        // always 0 to 3: a state of 8 gives 7 & 3 = 3, and a state of 0 wraps as unsigned and also
        // gives 3.
        const uint32_t previous = g_Random15State;
        Random15();
        m_variant = int32_t((previous - 1) & 3u);
        CActionHActManager* hact = GetHActManager();
        if (hact != nullptr && hact->GetResources() != nullptr)
            hact->GetResources()->RequestArchive(GetCabaikuEventNumber(m_variant));
        else
            m_flags |= kBeforeAfter;  // no heat actions to play: the display closes the edit instead
    }
    CheckAllDresses();
}

// Works on the saved ownership bits rather than on m_own, so purchases count only after CommitEdit
// has written them. The flag is added to the owner's others and is not cleared here.
void CCabaikuEdit::CheckAllDresses() {
    CabaikuTrainingState state = GetCabaikuTrainingState();
    if (!state.IsValid() || m_owner == nullptr) return;
    const CabaikuBits128 owned = CabaikuReadBits128(state.Bytes() + cabaiku_block::kOwnedItemsAt);
    const CabaikuBits128 colours = CabaikuReadBits128(state.Bytes() + cabaiku_block::kOwnedColoursAt);
    if (CabaikuAllDressesOwned(m_catalogue, owned, colours))
        m_owner->SetFlags(m_owner->GetFlags() | kCabaikuAllDressesOwned);
}

// Copies a preset over the live look. Both snapshots are left alone and the face is not refreshed,
// so the caller has to take care of that.
void CCabaikuEdit::LoadPreset(int32_t slot) {
    uint8_t* preset = GetCabaikuPreset(slot);
    if (preset == nullptr || m_appearance == nullptr) return;
    std::memcpy(m_appearance, preset + cabaiku_block::kPresetAppearanceAt, cabaiku_editor::kAppearanceBytes);
}

void CCabaikuEdit::SavePreset(int32_t slot) {
    uint8_t* preset = GetCabaikuPreset(slot);
    if (preset == nullptr || m_appearance == nullptr) return;
    std::memcpy(preset + cabaiku_block::kPresetAppearanceAt, m_appearance, cabaiku_editor::kAppearanceBytes);
}

// Only a query: it consumes nothing, so asking twice in one frame gives the same answer, which
// UpdateConfirm depends on. It answers false while the input lock runs.
bool CCabaikuEdit::Decide() const {
    if (m_inputLock > 0 || m_listener == nullptr) return false;
    return PadTestButtons(m_listener->GetInputState(), 1u << ConfirmButtonIndex) != 0;
}

bool CCabaikuEdit::Cancel() const {
    if (m_inputLock > 0 || m_listener == nullptr) return false;
    return PadTestButtons(m_listener->GetInputState(), 1u << CancelButtonIndex) != 0;
}

// Shows a reason and leaves the state as it is. From the next frame MessageBoxHolds keeps the
// screen from reacting until the message is dismissed.
void CCabaikuEdit::Refuse(const char* text) {
    cabaiku_editor::Cue(kRefusalCue);
    CCabaikuInfo::ShowInfo(text);
}

// Accepts the current choice. The wait of 50 freezes the screens while panels change, and taking
// snapshot A makes this look the one a later cancel returns to.
void CCabaikuEdit::DecideCategory(bool snapshot) {
    cabaiku_editor::Cue(kDecideCue);
    m_wait = 50;
    if (snapshot && m_appearance != nullptr) std::memcpy(m_snapshotA, m_appearance, cabaiku_editor::kAppearanceBytes);
}

// Counterpart of DecideCategory with a shorter wait of 20. Choices were already written to the
// record while browsing, so restoring snapshot A is what undoes them.
void CCabaikuEdit::CancelCategory(bool restore) {
    cabaiku_editor::Cue(kCancelCue);
    m_wait = 20;
    if (restore && m_appearance != nullptr) std::memcpy(m_appearance, m_snapshotA, cabaiku_editor::kAppearanceBytes);
}

// Describes the current screen's list to the cursor code. Each list screen calls it before
// StepListCursor, as m_scroll is shared by all of them.
void CCabaikuEdit::SetListInput(CabaikuListInput kind) {
    CabaikuListScroll& s = m_scroll;
    s.scrollWindow = kind == kCabaikuListScroll || kind == kCabaikuListAccessory || kind == kCabaikuListPresets;
    s.mode = kind == kCabaikuListRowTable ? 2 : 1;
    s.accessoryList = kind == kCabaikuListAccessory;
    s.presetList = kind == kCabaikuListPresets;
    s.yesNo = kind == kCabaikuListYesNo;
    s.grid = kind == kCabaikuListGrid;
    // When a screen opens, the window position and any waiting wheel move belong to the previous
    // list and must be dropped. FollowCursor then picks a fresh position.
    if ((m_flags & kFirstFrame) != 0) {
        s.first = kCabaikuFirstUnset;
        s.pending = false;
    }
}

// Keeps the cursor inside the seven-row window. lowest is the first row's number, -1 for a list
// with a leading "none" row. With 10 rows from 0, last is 3, so a cursor on row 9 moves a window
// at 0 to 3.
void CCabaikuEdit::FollowCursor(int32_t cursor, int32_t count, int32_t lowest) {
    CabaikuListScroll& s = m_scroll;
    if (!s.scrollWindow) return;
    const int32_t last = std::max(lowest, lowest + count - kCabaikuListRows);
    if (s.first == kCabaikuFirstUnset) {
        // A window opening near the top starts at row 0: a leading "none" or everyday-clothes row stays above it
        // unless the cursor is on that row (or, in an accessory list, among the first seven).
        const uint8_t at = uint8_t(cursor);
        // The cast turns a cursor of -1 into 0xFF, so it fails both tests below seven and reaches
        // the last branch, which opens the window at -1. A cursor on row 7 opens it at 1, with
        // that row at the bottom.
        if (s.accessoryList && at < kCabaikuListRows) s.first = -1;
        else if (at < kCabaikuListRows) s.first = 0;
        else s.first = at == 0xFF ? -1 : cursor - (kCabaikuListRows - 1);
    }
    // The inner clamp brings the cursor into view and the outer one keeps the window within the
    // list; in a list shorter than the window last equals lowest, so it stays at the top.
    s.first = std::clamp(std::clamp(s.first, cursor - (kCabaikuListRows - 1), cursor), lowest, last);
    // The layout counts visible rows from zero, hence the offset: with lowest at -1, a window
    // starting at -1 is sent as 0.
    if (m_cse != nullptr) m_cse->SetFirstVisible(s.first - lowest);
}

// Finds the row under the pointer for the current list layout and returns true if that moved the
// cursor. A wheel move does not change the cursor here but is left in m_scroll for the next
// StepListCursor.
bool CCabaikuEdit::MouseListCursor(InputMouse& mouse, int8_t& cursor, int32_t count, int32_t lowest) {
    CabaikuListScroll& s = m_scroll;
    int32_t hovered = cursor;
    bool hit = false;
    if (s.yesNo) {
        // Yes above no.
        if (mouse.IsCursorInRect(451, 950, 171, 40)) hovered = 0, hit = true;
        else if (mouse.IsCursorInRect(494, 950, 171, 40)) hovered = 1, hit = true;
    } else if (s.grid) {
        const int32_t rows = s.gridRows, n = s.gridColumns * s.gridRows;
        // Cells are numbered along the inner index first. With five rows, cursor 7 is inner 2 and
        // outer 1, and 1 * 5 + 2 leads back to 7. A column count of 4 or 5 does not enter into it.
        int32_t inner = rows > 0 ? cursor % rows : 0, outer = rows > 0 ? cursor / rows : 0;
        if (rows > 0 &&
            mouse.HitTestGrid(rows, n, 0, 0, 153, 123, 48, 48, 17, 17, &inner, &outer, false, 0, 0, 0) &&
            outer * rows + inner < n)
            hovered = outer * rows + inner, hit = true;
    } else if (s.scrollWindow) {
        const int32_t visible = std::min(count, kCabaikuListRows);
        // The hit test works in positions within the window, so the first visible row is
        // subtracted here and added back on a hit.
        int32_t index = cursor - s.first;
        if (mouse.HitTestList(71 + 50 * s.mode, 91, 330, 44, 6, visible, &index)) hovered = s.first + index, hit = true;
        // The wheel moves the window one row while rows are hidden beyond it; the cursor stays inside.
        const int32_t last = lowest + count - kCabaikuListRows;
        int32_t first = s.first;
        if (mouse.WheelDown() != 0.0f && count > kCabaikuListRows && first < last) ++first;
        else if (mouse.WheelUp() != 0.0f && count > kCabaikuListRows && first > lowest) --first;
        if (first != s.first) {
            s.first = first;
            // Keeps the cursor on a visible row after the window has moved. With ten rows, the
            // window going from 2 to 3 and the cursor on row 2, the target becomes 3. Clearing hit
            // afterwards drops the hover result, which was worked out for the old window.
            s.target = std::clamp<int32_t>(hit ? hovered : cursor, first, first + kCabaikuListRows - 1);
            s.pending = true;
            hit = false;
        }
    } else if (s.mode == 2) {
        // The row table lists only enabled rows, so a position is not a row number. With rows 0, 2
        // and 8 enabled, cursor 2 is position 1, and a hit on position 2 means row 8.
        int32_t index = -1;
        for (int32_t i = 0; i < s.rowCount; ++i)
            if (s.rows[i] == cursor) index = i;
        if (mouse.HitTestList(51 + 35 * s.mode, 51, 204, 33, 2, s.rowCount, &index)) hovered = s.rows[index], hit = true;
    } else {
        int32_t index = cursor - lowest;
        if (mouse.HitTestList(51 + 35 * s.mode, 51, 204, 33, 2, std::min(count, kCabaikuListRows), &index))
            hovered = lowest + index, hit = true;
    }
    // Must stay ahead of the return below, so that it also runs when the pointer has not moved the
    // cursor.
    mouse.UpdateClickCommand();
    if (!hit || hovered == cursor) return false;
    cursor = int8_t(hovered);
    cabaiku_editor::Cue(kCursorCue);
    return true;
}

// Moves a list cursor by wheel, pointer or pad and returns true if the caller has to apply a new
// row. Rows run from base + minimum for count entries, so a list with a "none" row passes minimum
// -1 and counts that row too.
bool CCabaikuEdit::StepListCursor(int8_t& cursor, int32_t count, int32_t minimum, bool longLock, int32_t step,
                                  int32_t base, bool keepEdgeBlock) {
    // Cleared before any early return, because UpdateTopMenu reads it afterwards to tell a pointer
    // move from a pad move.
    m_mouseMoved = false;
    if (m_inputLock > 0 || m_listener == nullptr || count <= 0) return false;
    const int32_t lowest = base + minimum;
    CabaikuListScroll& s = m_scroll;
    if (s.scrollWindow && s.first == kCabaikuFirstUnset) FollowCursor(cursor, count, lowest);
    // A wheel move from an earlier call is applied here and reported as a move, so the caller puts
    // on the item the cursor was carried to.
    if (s.pending) {
        s.pending = false;
        cursor = int8_t(s.target);
        FollowCursor(cursor, count, lowest);
        return true;
    }
    if (InputMouse* mouse = ActiveMouse()) {
        m_mouseMoved = MouseListCursor(*mouse, cursor, count, lowest);
        if (m_mouseMoved) FollowCursor(cursor, count, lowest);
    }
    const PadButtonState* pad = m_listener->GetInputState();
    if (pad == nullptr) return m_mouseMoved;
    // Down wins if both directions are reported, so one call moves the cursor one way.
    const bool down = pad->GetRepeat(cabaiku_editor::kDown, 30, 2) != 0;
    const bool up = !down && pad->GetRepeat(cabaiku_editor::kUp, 30, 2) != 0;
    int32_t c = cursor;
    // Arriving at the last row sets kEdgeBlock, which stops both directions until a frame reports
    // neither. Holding down therefore halts at the end of the list, and a new press wraps round.
    // keepEdgeBlock leaves the block in place even then.
    if (down && (m_flags & kEdgeBlock) == 0) {
        c += step;
        if (c == base + count + minimum - 1) m_flags |= kEdgeBlock;
    } else if (up && (m_flags & kEdgeBlock) == 0) {
        c -= step;
        if (c == base + minimum) m_flags |= kEdgeBlock;
    } else {
        if (!down && !up && !keepEdgeBlock) m_flags &= ~kEdgeBlock;
        return m_mouseMoved;
    }
    c -= base;
    // Wraps the row into the list. With minimum -1 and count 4 the rows are -1 to 2: stepping to 3
    // gives -1, and stepping to -2 gives 2. The extra + count is needed because % keeps the sign
    // of a negative left side.
    c = minimum + ((c - minimum) % count + count) % count;
    c += base;
    const bool moved = c != cursor;
    cursor = int8_t(c);
    FollowCursor(c, count, lowest);
    // A list of one row wraps onto itself: no sound is played, though the input lock is still set.
    if (moved) cabaiku_editor::Cue(kCursorCue);
    m_inputLock = longLock ? 20 : 10;
    return moved || m_mouseMoved;
}

// Counts the timers down once per frame. While m_wait runs the others stand still and Update skips
// the screens; the frame in which it reaches zero goes on normally and already opens the next
// screen.
void CCabaikuEdit::TickTimers(bool& waiting) {
    const int32_t step = Step();
    waiting = false;
    if (m_wait > 0) {
        m_wait = std::max(0, m_wait - step);
        if (m_wait > 0) {
            waiting = true;
            return;
        }
        m_flags |= kFirstFrame;
        // The frame that opens a screen still has a lock of at least 8 after the step below, so
        // Decide and Cancel stay false and the press that closed the last screen cannot act on the
        // new one.
        m_inputLock = 10;
    }
    m_showTimer = std::max(0, m_showTimer - step);
    // The test for a running timer is what makes kFinished follow a started fade: a timer resting
    // at zero must not end the edit.
    if (m_endTimer > 0) {
        m_endTimer = std::max(0, m_endTimer - step);
        if (m_endTimer == 0) m_flags |= kFinished;
    }
    m_inputLock = std::max(0, m_inputLock - step);
}

// Nothing happens until both files are loaded and the background is ready. After that the order is
// view, figure, face, timers and then a single screen handler. The figure and face keep moving
// during a wait because they are updated before the timers are tested.
void CCabaikuEdit::Update() {
    if (m_items == nullptr || !m_items->loaded || m_items->table == nullptr) return;
    if (m_icons == nullptr || !m_icons->loaded || m_icons->result != 1) return;
    if ((m_flags & kCatalogueBuilt) == 0) {
        BuildItemEntries();
        InitOwnership();
        m_flags |= kCatalogueBuilt;
    }
    if (m_cse != nullptr) m_cse->Update();
    if (m_cse == nullptr || !m_cse->IsBackgroundReady()) return;
    // Runs at the start and again after a reset, which drops kStarted. Without flag 650 it skips
    // the top menu and goes directly to the dress list as the first dress-up.
    if ((m_flags & kStarted) == 0) {
        m_flags |= kStarted;
        m_inputLock = ActionStandardFadeFrames;
        ScreenFadeStart(ActionStandardFadeFrames, 0.0f, -1);
        if (!cabaiku_editor::Named(650)) {
            m_flags |= kInCategory | kFirstDressUp;
            m_category = kTopDresses;
            m_cse->SetFirstDressUp(true);
        }
    }
    UpdateStyleHint();
    UpdateViewControl();
    // The figure reads the face of the previous frame.
    if (m_human != nullptr) m_human->Update(m_turn);
    if (m_face != nullptr) m_face->Update();
    bool waiting = false;
    TickTimers(waiting);
    if (waiting) return;
    // The order is a priority. A description or prompt lies over a category whose kInCategory bit
    // is still set, so testing the category first would hide it.
    if ((m_flags & kDescription) != 0) UpdateItemDetail();
    else if ((m_flags & kConfirm) != 0) UpdateConfirm();
    else if ((m_flags & kInCategory) != 0) {
        switch (m_category) {
        case kTopDresses: UpdateDressList(); break;
        case kTopHair: (m_flags & kSubLevel) != 0 ? UpdateColorGrid() : UpdateHairList(); break;
        case kTopAccessories: (m_flags & kSubLevel) != 0 ? UpdateAccessoryList() : UpdateAccessorySlots(); break;
        case kTopMakeup: (m_flags & kSubLevel) != 0 ? UpdateColorGrid() : UpdateMakeupMenu(); break;
        case kTopReset: UpdateReset(); break;
        case kTopPresets: UpdatePresets(); break;
        default: UpdateFinish(); break;
        }
    } else {
        UpdateTopMenu();
    }
    // The bit lasts for one handler call. A handler that sets it itself, as UpdateReset does, must
    // therefore run the opening in the same frame.
    m_flags &= ~kFirstFrame;
}

void CCabaikuEdit::Draw() {
    if (m_cse != nullptr) m_cse->Draw();
    DrawColorSwatches();
}

void CCabaikuEdit::DrawModel(int32_t pass) {
    if (m_human == nullptr) return;
    switch (pass) {
    case 0: m_human->DrawOpaque(); break;
    case 1: m_human->DrawOpaqueLuminanceMap(); break;
    case 2: m_human->DrawSort(); break;
    case 3: m_human->DrawSortLuminanceMap(); break;
    default: break;
    }
}

// Turns stick or drag input into the figure's heading and the camera's tilt. A full push aims at
// 0x7F00, just under half a turn in 16-bit angles, and 5% of the gap is closed per frame: from 0
// the first step is 1625. Truncation ends the motion when less than 20 units remain.
void CCabaikuEdit::UpdateViewControl() {
    float x = 0.0f, y = 0.0f;
    if (m_listener != nullptr)
        if (const PadButtonState* pad = m_listener->GetInputState()) {
            x = pad->right_x;
            y = pad->right_y;
        }
    // Dragging with the first button turns and tilts her like the second stick.
    InputMouse* mouse = ActiveMouse();
    if (mouse != nullptr && mouse->GetButtonHeld(0) != 0) {
        // Each frame adds at most 0.025 and the sum stays within -1 and 1, so a drag needs at
        // least 40 frames to reach what a full stick push gives at once.
        m_dragX = std::clamp(m_dragX + std::clamp(mouse->GetMoveX(), -0.025f, 0.025f), -1.0f, 1.0f);
        m_dragY = std::clamp(m_dragY + std::clamp(mouse->GetMoveY(), -0.025f, 0.025f), -1.0f, 1.0f);
        x = m_dragX;
        y = m_dragY;
    } else {
        // Releasing the button forgets the drag, so the stick's value applies again and the next
        // drag starts from zero.
        m_dragX = m_dragY = 0.0f;
    }
    // Back to the front while a category turns her or during the before-after show.
    if ((m_flags & (kBeforeAfter | kTurnEases)) != 0) m_turn = int16_t(m_turn - int32_t(std::trunc(float(m_turn) * 0.1f)));
    else m_turn = int16_t(m_turn - int32_t(std::trunc(float(m_turn - int32_t(std::trunc(x * float(0x7F00)))) * 0.05f)));
    // While tilt is held level the old value shrinks by 10% per frame, 1000 to 900 for example.
    // Otherwise it follows the input directly, without the easing used for the turn: half a push
    // gives -512.
    if ((m_flags & (kBeforeAfter | kTiltEases)) != 0) m_tilt = int16_t(m_tilt - int32_t(std::trunc(float(m_tilt) * 0.1f)));
    else m_tilt = int16_t(std::trunc(y * -1024.0f));
    if (m_camera != nullptr) m_camera->Follow(m_tilt);
}

// Handles the menu of categories. Choosing one sets kInCategory, and Update calls that category's
// handler when the wait is over.
void CCabaikuEdit::UpdateTopMenu() {
    SetListInput(kCabaikuListPlain);
    if ((m_flags & kFirstFrame) != 0) {
        uint32_t badges = 0;
        if (m_catalogue.AnyNewBadge(kCabaikuKindDress)) badges |= 1u << kTopDresses;
        if (m_catalogue.AnyNewBadge(kCabaikuKindHair)) badges |= 1u << kTopHair;
        if (m_catalogue.AnyNewBadge(kCabaikuKindAccessory)) badges |= 1u << kTopAccessories;
        // A category may have asked for the figure to face front; back in the menu the player can
        // turn and tilt her again.
        m_flags &= ~(kTurnEases | kTiltEases);
        // The second argument names the row to disable: hair when the catalogue holds no hair
        // entry, -1 for none.
        m_cse->OpenTopMenu(m_category, m_catalogue.hair.empty() ? kTopHair : -1, badges);
        m_cse->ShowCostPanel(1, &m_own.cost);
        if (m_camera != nullptr) m_camera->BlendToPreset(1, 0.2f);
    }
    if (MessageBoxHolds()) return;
    if (Decide()) {
        // Finishing is checked before the prompt opens. A refusal returns with the flags
        // unchanged, so the menu stays open behind the message.
        if (m_category == kTopFinish) {
            const int32_t dress = m_appearance != nullptr ? int8_t(m_appearance[cabaiku_editor::kDressAt]) : -1;
            const int32_t refusal = CabaikuFinishRefusal(dress, cabaiku_editor::Funds(), m_own.cost);
            if (refusal != 0) {
                Refuse(refusal == 1 ? cabaiku_editor::kEverydayRefusal : cabaiku_editor::kFundsRefusal);
                return;
            }
        }
        m_flags |= kInCategory;
        m_wait = 50;
        cabaiku_editor::Cue(kDecideCue);
        m_cse->CloseOtherRows(m_category);
        // These two rows go through UpdateConfirm first. Answer 0 is yes, so the prompt opens with
        // no selected and a repeated press does not confirm by accident.
        if (m_category == kTopReset || m_category == kTopFinish) {
            m_flags |= kConfirm;
            m_answer = 1;
        }
        return;
    }
    // The step works on a copy, because the row it lands on may still have to be replaced before
    // the menu is moved.
    int8_t c = m_category;
    const int32_t before = c;
    if (StepListCursor(c, kTopRows, 0, false, 1, 0, false)) {
        // The pointer over the disabled hair row leaves the cursor where it was; the pad steps over it.
        if (c == kTopHair && m_catalogue.hair.empty())
            c = int8_t(m_mouseMoved ? before : before < kTopHair || before == kTopFinish ? kTopMakeup : kTopDresses);
        m_category = c;
        m_cse->MoveTopMenu(c);
    }
}

// One prompt serves both the reset and the finish; m_category tells which question is being asked.
void CCabaikuEdit::UpdateConfirm() {
    const bool reset = m_category == kTopReset;
    if ((m_flags & kFirstFrame) != 0) {
        const char* question = reset ? cabaiku_editor::kResetPrompt : cabaiku_editor::kFinishPrompt;
        m_cse->ShowPrompt(m_answer, question);
        CCabaikuInfo::ShowInfo(question);
    }
    // On yes, kConfirm goes away while kInCategory is set again, so after the wait Update reaches
    // UpdateReset or UpdateFinish instead of this prompt.
    if (Decide() && m_answer == 0) {
        m_flags &= ~(kInCategory | kSubLevel | kConfirm);
        m_wait = 50;
        cabaiku_editor::Cue(kDecideCue);
        if (m_appearance != nullptr) std::memcpy(m_snapshotA, m_appearance, cabaiku_editor::kAppearanceBytes);
        m_cse->ClosePrompt();
        m_flags |= kInCategory;
        // The purchase is made as soon as yes is chosen. It has to come before UpdateFinish, which
        // reads the closing show that CommitEdit selects.
        if (!reset) CommitEdit();
        CCabaikuInfo::CloseInfo();
        return;
    }
    // A decide that gets here means the answer was no. It is treated like cancel: with kInCategory
    // cleared, the top menu returns.
    if (Decide() || Cancel()) {
        m_flags &= ~(kInCategory | kConfirm);
        m_wait = 20;
        cabaiku_editor::Cue(kCancelCue);
        m_cse->ClosePrompt();
        CCabaikuInfo::CloseInfo();
        return;
    }
    MoveAnswer();
    m_cse->MovePrompt(m_answer);
}

// Works in two stages: the opening frame starts a fade that covers the screen, and the look is put
// back once that fade or its timer has ended, so the change of clothes is not seen.
void CCabaikuEdit::UpdateReset() {
    if ((m_flags & kFirstFrame) != 0) {
        m_inputLock = ActionStandardFadeFrames;
        ScreenFadeStart(ActionStandardFadeFrames, 1.0f, -1);
        m_showTimer = ActionStandardFadeFrames;
        return;
    }
    if (ScreenFadeIsActive() && m_showTimer > 0) return;
    // Both the live record and snapshot A go back to the starting look; otherwise cancelling a
    // category afterwards would restore a choice made before the reset.
    if (m_appearance != nullptr) std::memcpy(m_appearance, m_snapshotB, cabaiku_editor::kAppearanceBytes);
    std::memcpy(m_snapshotA, m_snapshotB, sizeof m_snapshotA);
    m_category = 0;
    // Only the catalogue stays built: the start step runs again on the next frame and fades the screen in.
    m_flags = kInitialFlags | kCatalogueBuilt;
    m_wait = m_showTimer = m_endTimer = 0;
    m_listCursor = m_secondCursor = m_row = m_slot = 0;
    if (m_camera != nullptr) m_camera->SnapToPreset(cabaiku_editor::Named(650) ? 1 : 2);
    // The cleared choices must also leave the purchase list, so ownership is loaded anew from the
    // saved bits.
    InitOwnership();
    ReapplyMakeup();
    RefreshFace();
    // Update clears this bit at the end of the frame, so the menu is called right here to open its
    // panels.
    m_flags |= kFirstFrame;
    UpdateTopMenu();
    m_inputLock = ActionStandardFadeFrames;
    ScreenFadeStart(ActionStandardFadeFrames, 0.0f, -1);
}

// Stores the dress and its colour as signed bytes, so -1 for everyday clothes becomes 0xFF and
// reads back as -1, and then refreshes the face.
void CCabaikuEdit::SetWorn(int32_t dressNumber, int32_t colour) {
    if (m_appearance == nullptr) return;
    m_appearance[cabaiku_editor::kDressAt] = uint8_t(int8_t(dressNumber));
    m_appearance[cabaiku_editor::kDressColourAt] = uint8_t(int8_t(colour));
    RefreshFace();
}

// Browses the dresses, putting each one on as the cursor reaches it. Entries are dress and colour
// pairs; row -1, present while flag 650 is clear, is the everyday clothes.
void CCabaikuEdit::UpdateDressList() {
    using namespace cabaiku_editor;
    if (m_appearance == nullptr) return;
    const int32_t wornDress = int8_t(m_appearance[kDressAt]);
    const int32_t wornColour = int8_t(m_appearance[kDressColourAt]);
    SetListInput(kCabaikuListScroll);
    if ((m_flags & kFirstFrame) != 0) {
        m_listCursor = int8_t(wornDress < 0 ? -1 : FindDressEntry(wornDress, DressEntryCount(), m_catalogue.dresses.data(), wornColour));
        // The row and colour worn on opening are kept, because ApplySelection is given both the
        // new choice and the one it replaces.
        m_secondCursor = m_listCursor;
        m_savedColour = int8_t(wornColour);
        m_flags |= kTiltEases;
        const CabaikuItemEntry* worn = m_listCursor >= 0 ? &m_catalogue.dresses[size_t(m_listCursor)] : nullptr;
        m_cse->OpenDressList(m_listCursor, worn != nullptr ? worn->colourBit : 64, DressEntryCount() + (Named(650) ? 0 : 1),
                             m_catalogue.dresses.data(), &m_own.ownedAtStart, &m_own.coloursAtStart);
        m_cse->ShowCostPanel(0, &m_own.cost);
        if (m_camera != nullptr) m_camera->BlendToPreset(2, 0.2f);
    }
    if (MessageBoxHolds()) return;
    if (wornDress != -1 && m_listCursor >= 0 && m_listCursor < DressEntryCount() &&
        OpenItemDetail(&m_catalogue.dresses[size_t(m_listCursor)]))
        return;
    if (Decide()) {
        if (wornDress == -1) {
            Refuse(kEverydayDecideRefusal);
            return;
        }
        m_flags &= ~kInCategory;
        DecideCategory(true);
        // wornColour was read at the top of this call and is the colour now chosen; m_savedColour
        // is the one from when the list opened.
        m_own.ApplySelection(kCabaikuKindDress, m_catalogue.dresses, m_listCursor, m_secondCursor, false, wornColour,
                             m_savedColour);
        m_cse->CloseList();
        // In the first dress-up there is no menu to return to. The fourth hostess continues with
        // the necklace list; for the others the edit is committed at once, without a prompt, and
        // the finish follows after the wait.
        if ((m_flags & kFirstDressUp) != 0) {
            if (IsCabaikuFourthHostess()) {
                m_flags |= kInCategory | kSubLevel;
                m_category = kTopAccessories;
                m_slot = kCabaikuNecklaceSlot;
                m_cse->MoveSlotCursor(kCabaikuNecklaceSlot);
            } else {
                m_flags |= kInCategory;
                m_category = kTopFinish;
                m_flags &= ~kFirstDressUp;
                CommitEdit();
            }
        }
        return;
    }
    // The first dress-up cannot be cancelled, as a dress has to be chosen before it goes on.
    if (Cancel() && (m_flags & kFirstDressUp) == 0) {
        m_flags &= ~kInCategory;
        CancelCategory(true);
        m_cse->CloseList();
        return;
    }
    const int32_t minimum = Named(650) ? 0 : -1;
    int8_t c = m_listCursor;
    bool moved = false;
    // Left and right jump between dresses (to their base colour), up and down walk every colour.
    const int32_t dresses = int32_t(m_catalogue.dressBase.size());
    if (m_inputLock == 0 && m_listener != nullptr && dresses > 0) {
        const PadButtonState* pad = m_listener->GetInputState();
        const bool right = pad != nullptr && pad->GetRepeat(kRight, 30, 2) != 0;
        const bool left = !right && pad != nullptr && pad->GetRepeat(kLeft, 30, 2) != 0;
        if (left || right) {
            const int32_t dress = c >= 0 && c < DressEntryCount() ? m_catalogue.dresses[size_t(c)].baseIndex : -1;
            // Wraps round the dresses: with five of them, left from dress 0 gives ((0 - 1) % 5 +
            // 5) % 5 = 4. From the everyday row, right goes to the first dress and left to the
            // last.
            const int32_t next = dress < 0 ? (right ? 0 : dresses - 1) : ((dress + (right ? 1 : -1)) % dresses + dresses) % dresses;
            c = int8_t(m_catalogue.dressBase[size_t(next)]);
            moved = c != m_listCursor;
            if (moved) Cue(kCursorCue);
            m_inputLock = 10;
        }
    }
    // The minimum is subtracted to count the everyday row: 12 entries with minimum -1 make 13
    // rows, -1 to 11.
    if (!moved) moved = StepListCursor(c, DressEntryCount() - minimum, minimum, false, 1, 0, false);
    if (moved) {
        m_listCursor = c;
        const CabaikuItemEntry* e = c >= 0 && c < DressEntryCount() ? &m_catalogue.dresses[size_t(c)] : nullptr;
        SetWorn(e != nullptr ? e->number : -1, e != nullptr ? e->colour : 0);
        m_cse->MoveListCursor(c);
        if (e != nullptr && m_effect != nullptr) m_effect->Play(0, -1);
    }
    // Reads the record again instead of wornDress, which may be out of date if the cursor moved in
    // this call.
    m_cse->ShowDescriptionHint(int8_t(m_appearance[kDressAt]) != -1);
}

// Starts the final fade with a timer of the same length; when the timer reaches zero TickTimers
// sets kFinished. The music fades over the same time, and m_music is cleared so the destructor
// does not stop it a second time.
void CCabaikuEdit::StartEndFade(bool black) {
    const int32_t fade = ActionStandardFadeFrames;
    m_endTimer = fade;
    if (black) ScreenFadeSetColor(0, 0, 0, 1);
    ScreenFadeStart(fade, 1.0f, -1);
    if (m_music >= 0) snd_stream::Stop(uint32_t(m_music), fade);
    m_music = -1;
}

// Plays the closing heat action in stages: wait for the archive CommitEdit requested, start the
// show, watch for its last frame (kHeatActionEnded), then fade out. Without resources, or if the
// request is refused, the before-after display takes over.
void CCabaikuEdit::UpdateHeatActionShow() {
    const int32_t fade = ActionStandardFadeFrames;
    CActionHActManager* hact = GetHActManager();
    HACT::ResourceManager* resources = hact != nullptr ? hact->GetResources() : nullptr;
    const int32_t archive = GetCabaikuEventNumber(m_variant);
    if ((m_flags & kHeatAction) == 0) {
        if (resources == nullptr) {
            StartBeforeAfter();
            return;
        }
        if (resources->IsArchiveLoaded(archive) == 0) return;
        char name[16];
        // Sixteen characters hold the longest case: three for the prefix, up to eleven for a
        // 32-bit number and one for the terminator make fifteen.
        std::snprintf(name, sizeof name, "TO_%d", archive);
        // The hostess's model name is put in its slot before the request, so the show starts with
        // her in it.
        hact->SetNameSlot(GetCabaikuHostessModelName(), 1);
        if (hact->RequestByName(name, nullptr) == 0) {
            // A show the heat actions refuse falls back to the display rather than a wait for ever.
            StartBeforeAfter();
            return;
        }
        m_flags |= kHeatAction;
        m_cse->HidePanels(true);
        return;
    }
    if (m_endTimer > 0 || (m_flags & kFinished) != 0) return;
    const CHActPlayData* play = hact != nullptr ? hact->GetPlayData() : nullptr;
    const bool playing = hact != nullptr && hact->IsPlaying() && play != nullptr;
    if (hact == nullptr || (!hact->IsActive() && m_showTimer == 0 && (m_flags & kHeatActionEnded) != 0)) {
        if (!ScreenFadeIsActive()) StartEndFade(true);
        return;
    }
    // Without play data the frame is -1, so the tests for frame 0 below do not pass by mistake.
    const float frame = play != nullptr ? play->GetCurrentFrame() : -1.0f;
    const float end = play != nullptr ? play->GetCurrentStepValue() : 0.0f;
    if ((m_flags & kHeatActionEnded) == 0) {
        if (frame == 0.0f) {
            // The heat action brings its own hostess: the edit figure steps out of the picture.
            if (m_human != nullptr) m_human->SetHidden(true);
            cabaiku_editor::SetEditLights(false);
        }
        // The last frame counts as the end: with an end value of 300 this triggers from frame 299.
        if (playing && frame >= end - 1.0f) {
            m_flags |= kHeatActionEnded;
            cabaiku_editor::Cue(kShowEndedCue);
        }
        return;
    }
    if (frame == 0.0f) cabaiku_editor::SetEditLights(true);
    // The fade starts its own length before the end so that both finish together; with an end of
    // 300 and a fade of 30 frames that is from frame 270.
    if (!ScreenFadeIsActive() && playing && frame >= end - float(fade)) StartEndFade(true);
}

// Runs the before-after display's opening in this very frame: the first-frame bit is cleared when the frame ends,
// so a show that falls back to the display from the heat action must not wait for it.
void CCabaikuEdit::StartBeforeAfter() {
    const int32_t fade = ActionStandardFadeFrames;
    m_flags |= kBeforeAfter;
    // The display is timed by this countdown in units of the fade length. The first camera move
    // takes three units, so it is over when UpdateFinish cuts to the after view at eight; her
    // reaction follows at four and the closing fade at zero.
    m_showTimer = 11 * fade;
    if (m_camera != nullptr) m_camera->MoveToPreset(19, 20, 3 * fade);
    if (m_effect != nullptr) m_effect->Play(18, -1);
    // She strikes a pose for the before view.
    if (m_face != nullptr) m_face->m_pendingEvent = 11;
    m_cse->HidePanels(true);
}

// Runs the closing that CommitEdit chose: the before-after display if kBeforeAfter is set, the
// heat action otherwise.
void CCabaikuEdit::UpdateFinish() {
    const int32_t fade = ActionStandardFadeFrames;
    if ((m_flags & kBeforeAfter) == 0) {
        UpdateHeatActionShow();
        return;
    }
    if ((m_flags & kFirstFrame) != 0) {
        StartBeforeAfter();
        return;
    }
    if (m_showTimer == 8 * fade && m_camera != nullptr) {
        m_camera->SnapToPreset(21);
        m_camera->BlendToPreset(22, 0.01f);
    }
    // And reacts to the after view: one way when nothing changed, another when every style stayed low.
    if (m_showTimer == 4 * fade && m_face != nullptr) m_face->m_pendingEvent = (m_flags & kNoStyleChange) != 0 ? 12 : 13;
    // The end timer and kFinished are tested so that the closing fade starts once; m_showTimer
    // stays at zero and would start it again in later frames.
    if (m_showTimer == 0 && m_endTimer == 0 && (m_flags & kFinished) == 0 && !ScreenFadeIsActive()) StartEndFade(false);
}

// Returns true while a message is up or closing, and callers then skip their own input. That
// includes the frame of the press that dismisses it, so the same press does not also choose an
// item.
bool CCabaikuEdit::MessageBoxHolds() {
    if (!CCabaikuInfo::IsInfoShown()) return false;
    if (CCabaikuInfo::IsInfoClosing()) return true;
    // The handlers return before StepListCursor while a message is up, so the mouse's click
    // command has to be updated here.
    if (InputMouse* mouse = ActiveMouse()) mouse->UpdateClickCommand();
    if (Decide() || Cancel()) {
        cabaiku_editor::Cue(kCancelCue);
        CCabaikuInfo::CloseInfo();
    }
    return true;
}

// Opens the description of the entry under the cursor if its button is pressed. On true the caller
// must return, because from the next frame UpdateItemDetail takes over.
bool CCabaikuEdit::OpenItemDetail(const CabaikuItemEntry* entry) {
    if (entry == nullptr || m_listener == nullptr || m_inputLock > 0 ||
        PadTestButtons(m_listener->GetInputState(), cabaiku_editor::kDescriptionButton) == 0)
        return false;
    m_flags |= kDescription;
    cabaiku_editor::Cue(kCursorCue);
    m_cse->OpenDescription(entry);
    return true;
}

// The same button or cancel closes the description. The category bits were not touched and
// kFirstFrame is not set, so the list goes on where it was without opening again.
void CCabaikuEdit::UpdateItemDetail() {
    if (m_listener == nullptr) return;
    if (InputMouse* mouse = ActiveMouse()) mouse->UpdateClickCommand();
    const PadButtonState* pad = m_listener->GetInputState();
    if (PadTestButtons(pad, cabaiku_editor::kDescriptionButton) != 0 || Cancel()) {
        m_flags &= ~kDescription;
        cabaiku_editor::Cue(kCursorCue);
        m_cse->CloseDescription();
    }
}

// First step of the hair choice. Styles are put on while browsing, and all but the first lead on
// to the colour grid before the choice is settled.
void CCabaikuEdit::UpdateHairList() {
    using namespace cabaiku_editor;
    if (m_appearance == nullptr) return;
    const auto& hair = m_catalogue.hair;
    const int32_t count = int32_t(hair.size());
    SetListInput(kCabaikuListScroll);
    if ((m_flags & kFirstFrame) != 0) {
        const CabaikuItemEntry* worn = m_catalogue.FindHair(int8_t(m_appearance[kHairAt]));
        // The catalogue's entries lie in one array, so subtracting its start from the found entry
        // gives the row; -1 means the worn style is not listed.
        m_listCursor = int8_t(worn != nullptr ? worn - hair.data() : -1);
        // After a cancelled colour grid the row kept from the first opening must survive, since it
        // still marks the style that a purchase would replace.
        if ((m_flags & kHairGridCancelled) == 0) m_secondCursor = m_listCursor;
        m_flags &= ~kHairGridCancelled;
        m_cse->OpenHairList(m_listCursor, count, hair.data(), &m_own.ownedAtStart);
        m_cse->ShowCostPanel(0, &m_own.cost);
        if (m_camera != nullptr) m_camera->BlendToPreset(3, 0.2f);
    }
    m_cse->ShowDescriptionHint(true);
    if (MessageBoxHolds()) return;
    if (m_listCursor >= 0 && m_listCursor < count && OpenItemDetail(&hair[size_t(m_listCursor)])) return;
    if (Decide()) {
        // Nothing is bought and no snapshot is taken yet, so the style can still be undone after
        // the colour grid.
        if (m_listCursor != 0) {
            m_flags |= kSubLevel;
            m_wait = 50;
            Cue(kDecideCue);
            return;
        }
        // The first hair style has a single colour.
        m_flags &= ~kInCategory;
        // Read before the next line overwrites it, because ApplySelection needs the colour being
        // replaced.
        const int32_t oldColour = int8_t(m_appearance[kHairColourAt]);
        m_appearance[kHairColourAt] = 1;
        ApplyColourRow(10);
        m_own.ApplySelection(kCabaikuKindHair, hair, m_listCursor, m_secondCursor, true, 1, oldColour);
        m_wait = 50;
        Cue(kDecideCue);
        std::memcpy(m_snapshotA, m_appearance, kAppearanceBytes);
        m_cse->StartCloseTimer(40);
        m_cse->CloseList();
        return;
    }
    if (Cancel()) {
        m_flags &= ~kInCategory;
        CancelCategory(true);
        m_cse->CloseList();
        return;
    }
    int8_t c = m_listCursor;
    if (count > 0 && StepListCursor(c, count, 0, true, 1, 0, false)) {
        m_listCursor = c;
        m_appearance[kHairAt] = uint8_t(int8_t(c >= 0 && c < count ? hair[size_t(c)].number : -1));
        m_cse->MoveListCursor(c);
        if (m_effect != nullptr) m_effect->Play(1, -1);
        RefreshFace();
    }
}

// The range test comes before the array access. The row after the last slot is "done" and is
// always enabled, so a search for an enabled row always ends.
bool CCabaikuEdit::SlotEnabled(int32_t row) const {
    if (row == kCabaikuAccessorySlots) return true;  // "done"
    return row >= 0 && row < kCabaikuAccessorySlots && !m_catalogue.accessories[row].empty();
}

// Menu of accessory slots plus a "done" row. Slots with no entry in the catalogue are disabled and
// skipped.
void CCabaikuEdit::UpdateAccessorySlots() {
    using namespace cabaiku_editor;
    constexpr int32_t kRows = kCabaikuAccessorySlots + 1;
    SetListInput(kCabaikuListRowTable);
    // The table of enabled rows is rebuilt on each call, as MouseListCursor uses it to turn a
    // pointer position into a row.
    m_scroll.rowCount = 0;
    for (int32_t r = 0; r < kRows; ++r)
        if (SlotEnabled(r)) m_scroll.rows[m_scroll.rowCount++] = int8_t(r);
    if ((m_flags & kFirstFrame) != 0) {
        // Moves forward to the first enabled row: if slots 0 and 1 are empty, a cursor on 0 opens
        // on 2.
        for (int32_t k = 0; k < kRows && !SlotEnabled(m_slot); ++k) m_slot = int8_t((m_slot + 1) % kRows);
        m_flags &= ~kTurnEases;
        uint32_t badges = 0, disabled = 0;
        for (int32_t r = 0; r < kCabaikuAccessorySlots; ++r) {
            if (!SlotEnabled(r)) disabled |= 1u << r;
            for (const CabaikuItemEntry& e : m_catalogue.accessories[r])
                if (e.newBadge != 0) badges |= 1u << r;
        }
        m_cse->OpenSlotMenu(m_slot, badges, disabled);
        if (m_camera != nullptr) m_camera->BlendToPreset(9, 0.2f);
        // Ends the highlight that the accessory list requested for its slot.
        if (m_human != nullptr) m_human->ClearHighlight();
    }
    if (MessageBoxHolds()) return;
    if (Decide()) {
        m_wait = 50;
        // "Done" leaves the category, while a slot sets kSubLevel and keeps kInCategory, which
        // sends Update to UpdateAccessoryList.
        if (m_slot == kCabaikuAccessorySlots) {
            m_flags &= ~kInCategory;
            m_cse->CloseSlotMenu();
        } else {
            m_flags |= kSubLevel;
        }
        Cue(kDecideCue);
        m_cse->MoveSlotCursor(m_slot);
        return;
    }
    if (Cancel()) {
        m_flags &= ~kInCategory;
        m_wait = 20;
        Cue(kCancelCue);
        m_cse->CloseSlotMenu();
        return;
    }
    int8_t c = m_slot;
    const int32_t before = c;
    if (StepListCursor(c, kRows, 0, false, 1, 0, false)) {
        // Works out the direction of the move, treating a wrap from the last row to 0 as down and
        // from 0 to the last row as up. The loop below goes on the same way past disabled slots:
        // down from 2 with slot 3 empty lands on 4.
        const int32_t dir = (c > before && !(before == 0 && c == kRows - 1)) || (before == kRows - 1 && c == 0) ? 1 : -1;
        for (int32_t k = 0; k < kRows && !SlotEnabled(c); ++k) c = int8_t(((c + dir) % kRows + kRows) % kRows);
        m_slot = c;
        m_cse->MoveSlotCursor(c);
    }
}

// Lists the accessories of one slot, with row -1 for wearing none. Choices go into the record at
// once and are undone from snapshot A on cancel.
void CCabaikuEdit::UpdateAccessoryList() {
    using namespace cabaiku_editor;
    if (m_appearance == nullptr || m_slot < 0 || m_slot >= kCabaikuAccessorySlots) {
        m_flags &= ~kSubLevel;
        return;
    }
    const auto& list = m_catalogue.accessories[m_slot];
    const int32_t count = int32_t(list.size());
    SetListInput(kCabaikuListAccessory);
    if ((m_flags & kFirstFrame) != 0) {
        // The worn item is looked up by its number; -1 selects the "none" row when nothing in this
        // slot matches.
        const CabaikuItemEntry* worn = m_catalogue.FindAccessory(m_slot, GetCabaikuDressOption(m_slot, m_appearance));
        m_listCursor = int8_t(worn != nullptr ? worn - list.data() : -1);
        m_secondCursor = m_listCursor;
        // Turns the figure to the front while the list is open; UpdateAccessorySlots clears the
        // bit again.
        m_flags |= kTurnEases;
        m_cse->OpenAccessoryList(m_listCursor, count, m_slot, list.data(), &m_own.ownedAtStart);
        m_cse->ShowCostPanel(2, &m_own.cost);
        if (m_camera != nullptr) m_camera->BlendToPreset(kAccessoryCamera[m_slot], 0.2f);
        if (m_face != nullptr) {
            m_face->m_gazePreset = 0;
            m_face->m_flags |= kCabFacePosing;
        }
        if (m_human != nullptr && kAccessoryFocus[m_slot] != 0) m_human->RequestHighlight(kAccessoryFocus[m_slot]);
        if ((m_flags & kFirstDressUp) != 0) m_cse->SetCategory(kTopAccessories);
    }
    m_cse->ShowDescriptionHint(m_listCursor >= 0);
    if (MessageBoxHolds()) return;
    if (m_listCursor >= 0 && m_listCursor < count && OpenItemDetail(&list[size_t(m_listCursor)])) return;
    if (Decide()) {
        uint64_t mask = 0;
        // The mask is copied as bytes because its place in the block need not suit an aligned
        // 64-bit read. Zero means no accessory is worn, which the first dress-up does not accept.
        std::memcpy(&mask, m_appearance + cabaiku_block::kWornMaskAt, 8);
        if ((m_flags & kFirstDressUp) != 0 && mask == 0) {
            Refuse("アクセサリーを選択して下さい");
            return;
        }
        m_flags &= ~kSubLevel;
        DecideCategory(true);
        // Accessories carry no colour here, so both colour arguments are -1; the nail slot alone
        // passes true for the flag before them.
        m_own.ApplySelection(kCabaikuKindAccessory, list, m_listCursor, m_secondCursor, m_slot == kCabaikuNailSlot, -1, -1);
        m_cse->CloseList();
        // Set when the list opened, the posing bit has to be cleared on both ways out, here and on
        // cancel.
        if (m_face != nullptr) m_face->m_flags &= ~kCabFacePosing;
        // The necklace was the last step of the first dress-up, so the edit is committed now and
        // the finish runs after the wait that DecideCategory set.
        if ((m_flags & kFirstDressUp) != 0) {
            m_flags |= kInCategory;
            m_category = kTopFinish;
            m_flags &= ~kFirstDressUp;
            CommitEdit();
        }
        return;
    }
    if (Cancel() && (m_flags & kFirstDressUp) == 0) {
        m_flags &= ~kSubLevel;
        CancelCategory(true);
        m_cse->CloseList();
        if (m_face != nullptr) m_face->m_flags &= ~kCabFacePosing;
        return;
    }
    int8_t c = m_listCursor;
    // One more than the entry count, for the "none" row: five accessories give rows -1 to 4.
    if (StepListCursor(c, count + 1, -1, true, 1, 0, false)) {
        m_listCursor = c;
        SetCabaikuDressOption(m_slot, c >= 0 && c < count ? list[size_t(c)].number : -1);
        m_cse->MoveListCursor(c);
        // Taking an accessory off plays no effect.
        if (c >= 0 && m_effect != nullptr) {
            // The first hair accessory has its own sparkle; the second and third earrings sit a little lower
            // and higher than the first.
            int32_t effect = kAccessoryEffect[m_slot], variant = -1;
            if (m_slot == kCabaikuHairAccessorySlot && c == 0) effect = 8;
            if (m_slot == kCabaikuEarringSlot && (c == 1 || c == 2)) variant = c;
            m_effect->Play(effect, variant);
        }
        RefreshFace();
    }
}
