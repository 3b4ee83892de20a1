/*
 * Connects the club-training office to the classes behind its screens, and lower layers of the
 * game to the training data. One half is plain functions that create, step, draw, query and delete
 * a screen; apart from creation they accept a null pointer, so the office can call them without
 * tracking which screen exists. The other half is a set of small adapters whose addresses
 * InstallCabaikuHooks stores in global pointers. Story evaluation and the other users of those
 * pointers then reach the manager and the current hostess through them, until RemoveCabaikuHooks
 * clears them.
 */
#include "src/minigame/02CabaIkusei/cabaiku_office_hooks.h"

#include <cstring>

#include "src/minigame/02CabaIkusei/cabaiku_editor.h"
#include "src/minigame/02CabaIkusei/cabaiku_editor_mode.h"
#include "src/minigame/02CabaIkusei/cabaiku_effects.h"
#include "src/minigame/02CabaIkusei/cabaiku_game.h"
#include "src/minigame/02CabaIkusei/cabaiku_manager.h"
#include "src/minigame/02CabaIkusei/cabaiku_office.h"
#include "src/minigame/02CabaIkusei/cabaiku_result.h"
#include "src/minigame/02CabaIkusei/cabaiku_save.h"
#include "src/minigame/02CabaIkusei/cabaiku_story.h"
#include "src/minigame/cabaret_selection.h"
#include "src/minigame/club_hostess.h"

namespace {
namespace cabaiku_hooks {

// The result board reads its figures through a pointer for as long as it lives, so the screen carries them.
struct NightFigures {
    CabaikuNightResult figures;
};
// NightFigures has to stay the first base. Bases are built in the order listed, so the copy of the
// figures is filled before CCabaikuResult receives its address, and it is destroyed only after the
// result screen that reads it.
class ResultScreen final : private NightFigures, public CCabaikuResult {
public:
    ResultScreen(CCameraCabaiku* camera, CCSEObjAll* layout, const CabaikuNightResult& night)
        : NightFigures{night}, CCabaikuResult(camera, layout, &figures) {}
};

// Assembles the value byte by byte, so the source needs no alignment and the host byte order does
// not matter. Bytes 10 27 00 00 (hex) give 0x2710, which is 10000. Each byte is widened to
// unsigned first, because shifting a set top bit into a signed int would overflow.
int32_t Le32(const uint8_t* at) {
    return int32_t(uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24);
}

void CountRequests() {
    if (g_pCabaikuManager != nullptr) g_pCabaikuManager->CountMetRequests();
}

// Mode 0 applies the night; 1 answers the rank it would give, 2 the sales score, 3 the regulars.
int32_t EditorOpen() { return IsCabaikuEditing() ? 1 : 0; }

// The raised hostesses' appearances live at the head of their records; the editor changes the current one.
const uint8_t* SavedDress(int32_t n) { return GetCabaikuGirlRecord(n).Bytes(); }
const uint8_t* EditorRecord() { return GetCurrentCabaikuGirl().Bytes(); }
// The hostess being raised while the manager shows its time panel.
int32_t Selection() { return GetCabaikuVoiceHostess(); }

// Tonight's service event, chosen by the story's evaluation of the day's last part (a non-zero mode only
// asks whether a good one would apply). The office leaves the roll to the evaluation on that visit.
int32_t PickEvent(int32_t mode) {
    // Without a manager the answer is 0 and nothing is rolled.
    return g_pCabaikuManager != nullptr ? g_pCabaikuManager->RollServiceEvent(mode) : 0;
}

int32_t EvaluateNight(int32_t mode) {
    // A mode other than 1, 2 or 3 yields three zeros, the one combination that writes the record,
    // so a caller that only wants an answer must pass 1 to 3. Mode 2, for example, becomes (0, 1,
    // 0). The null figures pointer means only the returned number comes back.
    return CabaikuEvaluateNight(mode == 1 ? 1 : 0, mode == 2 ? 1 : 0, mode == 3 ? 1 : 0, nullptr);
}

}  // namespace cabaiku_hooks
}  // namespace

CCabaikuEdit* CreateCabaikuEdit(CCameraCabaiku* camera, CCSEObjAll* layout, const uint8_t* snapshot, CCabaiku* owner) {
    return new CCabaikuEdit(camera, layout, snapshot, owner);
}

CCabaikuTraining* CreateCabaikuTraining(CCameraCabaiku* camera, CCSEObjAll* layout, const uint8_t* snapshot) {
    return new CCabaikuTraining(camera, layout, snapshot);
}

CCabaikuResult* CreateCabaikuResult(CCameraCabaiku* camera, CCSEObjAll* layout, const uint8_t* block) {
    CabaikuNightResult night;
    if (block != nullptr) {
        // The figures start right behind the snapshot, at offsets 0, 4 and 8 from its end. This
        // order has to match the one in which the caller packs them. A null block leaves the
        // figures at their default values.
        const uint8_t* figures = block + cabaiku_block::kValuesBytes;
        night.storeSales = cabaiku_hooks::Le32(figures);
        night.nominations = cabaiku_hooks::Le32(figures + 4);
        night.bonus = cabaiku_hooks::Le32(figures + 8);
    }
    return new cabaiku_hooks::ResultScreen(camera, layout, night);
}

CCabaikuInfo* CreateCabaikuInfo(CCSEObjAll* layout) { return new CCabaikuInfo(layout); }

// A null screen answers the finish bit rather than 0, so a caller waiting for that bit is not held
// up by a screen that does not exist.
uint32_t CabaikuScreenFlags(const CCabaikuEdit* edit) {
    return edit != nullptr ? uint32_t(edit->m_flags) : kCabaikuScreenFinished;
}
uint32_t CabaikuScreenFlags(const CCabaikuTraining* training) {
    return training != nullptr ? training->m_flags : kCabaikuScreenFinished;
}
// The result screen signals its end on bit 30, not on bit 9 like the two above, so the answer for
// null differs as well.
uint32_t CabaikuScreenFlags(const CCabaikuResult* result) {
    return result != nullptr ? result->m_flags : kCabaikuResultDone;
}

void UpdateCabaikuScreen(CCabaikuEdit* screen) {
    if (screen != nullptr) screen->Update();
}
void UpdateCabaikuScreen(CCabaikuTraining* screen) {
    if (screen != nullptr) screen->Update();
}
void UpdateCabaikuScreen(CCabaikuResult* screen) {
    if (screen != nullptr) screen->Update();
}
void UpdateCabaikuScreen(CCabaikuInfo* screen) {
    if (screen != nullptr) screen->Update();
}
void DrawCabaikuScreen(CCabaikuEdit* screen) {
    if (screen != nullptr) screen->Draw();
}
void DrawCabaikuScreen(CCabaikuTraining* screen) {
    if (screen != nullptr) screen->Draw();
}
void DrawCabaikuScreen(CCabaikuResult* screen) {
    if (screen != nullptr) screen->Draw();
}
void DrawCabaikuScreen(CCabaikuInfo* screen) {
    if (screen != nullptr) screen->Draw();
}
// The pointer is taken by reference so that the caller's own variable is cleared. A second call
// then deletes null, which does nothing.
void DeleteCabaikuScreen(CCabaikuEdit*& screen) {
    delete screen;
    screen = nullptr;
}
void DeleteCabaikuScreen(CCabaikuTraining*& screen) {
    delete screen;
    screen = nullptr;
}
void DeleteCabaikuScreen(CCabaikuResult*& screen) {
    delete screen;
    screen = nullptr;
}
void DeleteCabaikuScreen(CCabaikuInfo*& screen) {
    delete screen;
    screen = nullptr;
}

void DrawCabaikuEditModel(CCabaikuEdit* edit, int32_t pass) {
    if (edit != nullptr) edit->DrawModel(pass);
}

int32_t CabaikuUpdateDayFlags(int32_t nested) { return EvaluateCabaikuTurn(nested) ? 1 : 0; }

int32_t GetWornAccessory(int32_t slot, const uint8_t* appearance) { return GetCabaikuDressOption(slot, appearance); }

// Only assigns pointers, so repeated calls leave the same state. Installs are not counted: a
// single removal undoes them all.
void InstallCabaikuHooks() {
    g_ClubTrainingEditorQuery = cabaiku_hooks::EditorOpen;
    g_ClubSavedDressSource = cabaiku_hooks::SavedDress;
    g_ClubEditorRecordSource = cabaiku_hooks::EditorRecord;
    g_CabaretSelectionQuery = cabaiku_hooks::Selection;
    g_CabaikuStoryHooks.countRequests = cabaiku_hooks::CountRequests;
    g_CabaikuStoryHooks.pickEvent = cabaiku_hooks::PickEvent;
    g_CabaikuStoryHooks.evaluateNight = cabaiku_hooks::EvaluateNight;
}

void RemoveCabaikuHooks() {
    g_ClubTrainingEditorQuery = nullptr;
    g_ClubSavedDressSource = nullptr;
    g_ClubEditorRecordSource = nullptr;
    g_CabaretSelectionQuery = nullptr;
    // A fresh CabaikuStoryHooks resets the story entries together, including any added to the
    // struct later.
    g_CabaikuStoryHooks = CabaikuStoryHooks{};
}
