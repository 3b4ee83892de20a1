/*
 * Gathers what the batting game needs, namely tables, sound sheets, motions, layouts, stage meshes
 * and the batter's model, and hands it out until Release. Load starts the work and may be called
 * again after returning false, going on from where it stopped. Poll then waits for the pieces to
 * finish and builds what depends on them: marker textures, texture lists, drawable models and
 * pitch lists. The loader flags kept by the first Load decide what is fetched, and Poll derives
 * the same motion sets from them again. Pin-up pictures are requested and dropped separately, row
 * by row.
 */
#include "src/minigame/18BattingCenter/batting_resource.h"

#include <cstdio>
#include <new>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "src/file/file_texture.h"
#include "src/file/resource_csv.h"
#include "src/minigame/18BattingCenter/batting_globals.h"
#include "src/cse/layout.h"
#include "src/human_draw.h"
#include "src/minigame/18BattingCenter/batting_human.h"
#include "src/mesh.h"
#include "src/render_target/render_target.h"
#include "src/fighter/name_key.h"
#include "src/motion/motion_manager.h"
#include "src/snd_sys_port/sheet_slots.h"
#include "src/snd_sys_port/sheet_table.h"
#include "src/stage/stage_action.h"
#include "src/stage/stage_draw_nodes.h"
#include "src/stage_parts/stage_parts_mesh.h"
#include "engine/gs/gs_context.h"
#include "engine/gs/texture_handle.h"
#include "engine/model/model_instance.h"
#include <cstdio>
#include <cstring>
#include <iterator>

namespace {
// The order is the index GetTable takes and the order in which Tables passes them on.
const char* const kBattingTablePaths[kBattingTableCount] = {
    "data/minigame/batting/pitch.tec",          "data/minigame/batting/type.tec",
    "data/minigame/batting/batting_item.tec",   "data/minigame/batting/billboard_item.tec",
    "data/minigame/batting/pinup.tec",
};
// The low ten bits, which include each single flag tested in this code, so any one of them brings
// in the shared sheets, the batter's motions and the main layout.
constexpr uint32_t kBattingAnyPerson = 0x3FFu;
// This array and the two sheet arrays run in parallel: entry p of each belongs to the same
// protagonist.
constexpr uint32_t kBattingProtagonistBits[4] = {16, 32, 64, 128};
constexpr uint32_t kBattingProtagonistSheets[4] = {151, 1370, 1347, 1348};
constexpr uint32_t kBattingProtagonistSheets2[4] = {1236, 1643, 1644, 1645};
constexpr int32_t kBattingBatterMotionSets[] = {3702, 3703, 3704, 3705, 3906, 3907, 2224, 2225, 2226, 2227, 2228};
constexpr int32_t kBattingPitcherMotionSets[] = {2220, 6647, 2016, 1136, 1127, 1146};
constexpr int32_t kBattingCheerMotionSets[] = {1512, 1513, 1523, 1518, 1536, 1537, 1535, 1524};
}  // namespace

// Writes the sheets in loading order and returns how many were written; those beyond the capacity
// are dropped. Flags 24 (16 and 8) give 151, 665, 2, 1236 and 740, so 5.
int32_t MGBattingResource::SheetsForFlags(uint32_t f, uint32_t* out, int32_t capacity) {
    int32_t n = 0;
    auto add = [&](uint32_t sheet) {
        if (n < capacity) out[n++] = sheet;
    };
    for (int32_t p = 0; p < 4; ++p)
        if ((f & kBattingProtagonistBits[p]) != 0) add(kBattingProtagonistSheets[p]);
    if ((f & kBattingAnyPerson) != 0) {
        add(665);
        add(2);
    }
    for (int32_t p = 0; p < 4; ++p)
        if ((f & kBattingProtagonistBits[p]) != 0) add(kBattingProtagonistSheets2[p]);
    if ((f & 8u) != 0) add(740);
    return n;
}

// Sets are appended group by group. Flag 256 alone gives 17, the batter's 11 and the pitcher's 6,
// because it also counts as a person flag. All groups together make 25, which fits the 32 entries
// the callers provide.
int32_t MGBattingResource::MotionSetsForFlags(uint32_t f, int32_t* out, int32_t capacity) {
    int32_t n = 0;
    auto addAll = [&](const int32_t* ids, size_t count) {
        for (size_t i = 0; i < count && n < capacity; ++i) out[n++] = ids[i];
    };
    if ((f & kBattingAnyPerson) != 0) addAll(kBattingBatterMotionSets, std::size(kBattingBatterMotionSets));
    if ((f & 256u) != 0) addAll(kBattingPitcherMotionSets, std::size(kBattingPitcherMotionSets));
    if ((f & 8u) != 0) addAll(kBattingCheerMotionSets, std::size(kBattingCheerMotionSets));
    return n;
}

// Names count from one while n counts from zero: n = 0 looks up "rendertex01" and n = 8
// "rendertex09".
int32_t MGBattingResource::GetRenderTextureId(int32_t n) {
    char name[24];
    std::snprintf(name, sizeof name, "rendertex%02d", n + 1);
    uint8_t key[32];
    MakeNameKey(key, name);
    return vqd::gs_find_resource_by_key(key, 0);
}

// Swaps the model's texture list for a private copy, so entries can be redirected while the
// original stays as it was for Restore. On false the model has not been touched and copy is null,
// which is how the other methods recognise a list that was not installed.
bool MGBattingTextureRemap::Install(IStagePartMesh* stageMesh, const int32_t (&renderTextures)[9]) {
    vqd::cgs_model* m = stageMesh != nullptr ? stageMesh->Model() : nullptr;
    if (m == nullptr || m->texture_handles == nullptr || m->texture_count == 0) return false;
    copy = new (std::nothrow) uint32_t[m->texture_count];
    if (copy == nullptr) return false;
    std::memcpy(copy, m->texture_handles, sizeof(uint32_t) * m->texture_count);
    for (int32_t n = 0; n < 9; ++n) {
        // Stays -1 when the render texture does not exist or this model does not use it;
        // SetRenderTexture then refuses that number.
        index[n] = -1;
        if (renderTextures[n] < 0) continue;
        // The model's list holds handles, the texture id plus one.
        for (uint32_t i = 0; i < m->texture_count; ++i) {
            // Texture id 7 is stored as 8. Only the first matching entry is remembered.
            if (copy[i] != static_cast<uint32_t>(renderTextures[n]) + 1u) continue;
            index[n] = static_cast<int32_t>(i);
            break;
        }
    }
    mesh = stageMesh;
    model = m;
    original = m->texture_handles;
    m->texture_handles = copy;
    return true;
}

void MGBattingTextureRemap::Restore() {
    // The original goes back only while the model still points at this copy; a list set by someone
    // else since is left alone. Clearing the whole object afterwards makes a second Restore do
    // nothing.
    if (model != nullptr && model->texture_handles == copy) model->texture_handles = original;
    delete[] copy;
    *this = MGBattingTextureRemap{};
}

bool MGBattingTextureRemap::SetRenderTexture(int32_t n, int32_t textureId) {
    if (copy == nullptr || n < 0 || n >= 9 || index[n] < 0 || textureId < 0) return false;
    // The model already points at the copy, so the change shows in whatever is drawn next, with no
    // further call.
    copy[index[n]] = static_cast<uint32_t>(textureId) + 1u;
    return true;
}

MGBattingTextureRemap* MGBattingResource::TextureRemap(int32_t id) {
    // Ids 101 to 105 map to entries 0 to 4. Before Poll has installed the lists, or where a mesh
    // has no textures, the answer is null.
    if (id < 101 || id > 105 || m_remaps[id - 101].copy == nullptr) return nullptr;
    return &m_remaps[id - 101];
}

IStagePartMesh* MGBattingResource::StageMesh(int32_t id) const {
    // Slot 0 holds id 0 and slots 1 to 11 hold ids 101 to 111, the same numbering Load fills them
    // with. The meshes belong to the stage, so callers must not delete them.
    if (id == 0) return m_meshes[0];
    return id >= 101 && id <= 111 ? m_meshes[id - 100] : nullptr;
}

void MGBattingResource::CreateLayouts() {
    if (m_layoutsCreated) return;
    // Set before anything is made, so a layout that could not be allocated is not tried again
    // until Release clears the flag.
    m_layoutsCreated = true;
    auto make = [this](int32_t slot, const char* name) {
        // Slot numbers start at 17: slot 17 is entry 0, slot 34 entry 17 and slot 35 entry 18.
        if (layouts[slot - 17] == nullptr) layouts[slot - 17] = new (std::nothrow) CCSEObjAll(name, 0);
    };
    if (m_hasStage) {
        // The three target groups take fixed slot ranges, so a marker keeps its number whichever
        // groups are loaded: nine from 17, three from 26 and five from 29.
        if ((flags & 4u) != 0)
            for (int32_t s = 17; s <= 25; ++s) make(s, "pjs_mg_batting_target01");
        if ((flags & 1u) != 0)
            for (int32_t s = 26; s <= 28; ++s) make(s, "pjs_mg_batting_target_hr01");
        if ((flags & 2u) != 0)
            for (int32_t s = 29; s <= 33; ++s) make(s, "pjs_mg_batting_target_hr01");
    }
    if ((flags & kBattingAnyPerson) != 0) make(34, "pjs_mg_batting");
    if ((flags & 512u) != 0) make(35, "pjs_mg_net_ranking");
    // Target slots the course leaves empty have nothing to wait for. The target layouts are the targets'
    // markers, by the same numbers.
    for (int32_t i = 0; i < 17; ++i) {
        // Bit i stands for slot 17 + i, so an unused slot 26 sets bit 9.
        if (layouts[i] == nullptr) targetReady |= 1u << i;
        markers[i] = layouts[i];
    }
}

// Each layout finishes its set-up once. One whose project cannot be read will never build: it counts as
// finished (and is never drawn) rather than holding the game at its loading screen.
bool MGBattingResource::PollLayouts() {
    bool all = true;
    for (int32_t i = 0; i < kLayoutSlots; ++i) {
        CCSEObjAll* layout = layouts[i];
        const int32_t slot = 17 + i;
        const bool isTarget = slot <= 33;
        // Target slots use bits 0 to 16 of targetReady; slots 34 and 35 use bits 0 and 1 of
        // mainReady.
        const uint32_t bit = isTarget ? 1u << i : 1u << (slot - 34);
        uint32_t& ready = isTarget ? targetReady : mainReady;
        if (layout == nullptr || (ready & bit) != 0) continue;
        // An unfinished layout does not end the loop, so all of them get their set-up call in the
        // same pass. Once its bit is set a layout is not set up again.
        if (layout->Setup(0) != 0 || layout->IsBuilt() || layout->HasFailed()) ready |= bit;
        else all = false;
    }
    return all;
}

// Each built target layout is drawn into a texture of its own, which the board shows as the marker of the
// same number. Its objects keep their automatic update, so the markers animate whether or not a frame is
// drawn; they only leave the screen.
void MGBattingResource::TakeDrawSlots() {
    if (m_drawSlotsTaken) return;
    m_drawSlotsTaken = true;
    for (int32_t i = 0; i < kBattingMarkerCount; ++i) {
        CCSEObjAll* layout = layouts[i];
        // A layout may count as ready because it failed, so being built is checked again here.
        if (layout == nullptr || !layout->IsBuilt()) continue;
        const CRenderTexture* texture = layout->MakeRenderTexture();
        for (int32_t n = 0; n < layout->GetObjCount(); ++n)
            if (CSEObj* obj = layout->GetObj(n)) obj->SetManualUpdate(0);
        // A texture the device refused takes no slot: the marker shows nothing rather than a stale id.
        if (texture != nullptr && texture->m_colourId >= 0) drawSlots[i] = markerTextures[i] = texture->m_colourId;
    }
}

void MGBattingResource::BuildModels() {
    if (m_modelsBuilt) return;
    m_modelsBuilt = true;
    for (int32_t i = 1; i < 12; ++i) {
        // Slots 5-8 are the machine's screen and the props, which the game draws as stage meshes.
        if (i > kBattingBoardCount && i < kBattingFirstBonusModel) continue;
        vqd::cgs_model* model = m_meshes[i] != nullptr ? m_meshes[i]->Model() : nullptr;
        if (model == nullptr) continue;
        // The drawable holds a reference of its own, which it drops when it goes. Without a graphics
        // context there is no reference counting (and dropping one does nothing).
        if (vqd::g_gs_context != nullptr) vqd::cgs_model_add_ref(model);
        m_models[i] = new (std::nothrow) CMesh(model);
        if (m_models[i] == nullptr) {
            vqd::cgs_model_release(model);
            continue;
        }
        // The two arrays count differently: bonusModels keeps the slot number, while boardModels
        // starts at 0, so the board in slot 1 is entry 0.
        if (i >= kBattingFirstBonusModel) bonusModels[i] = m_models[i];
        if (i <= kBattingBoardCount) boardModels[i - 1] = m_models[i];
    }
}

void MGBattingResource::ReleaseModels() {
    for (CMesh*& model : m_models) {
        delete model;
        model = nullptr;
    }
    // These arrays only point at drawables owned by m_models, already deleted above, so they are
    // cleared and not deleted again.
    for (CMesh*& model : boardModels) model = nullptr;
    for (CMesh*& model : bonusModels) model = nullptr;
    m_modelsBuilt = false;
}

// Redraws the marker textures; a slot that got no texture is passed over.
void MGBattingResource::DrawLayouts() {
    for (int32_t i = 0; i < kBattingMarkerCount; ++i)
        if (drawSlots[i] >= 0 && layouts[i] != nullptr) layouts[i]->DrawToRenderTexture();
}

MGBattingResource::MGBattingResource() { g_Batting.resource = this; }

MGBattingResource::~MGBattingResource() {
    Release();
    // Cleared only if it still names this object, so a resource created later keeps its
    // registration.
    if (g_Batting.resource == this) g_Batting.resource = nullptr;
}

// True means that everything has been requested, not that it is ready; Poll answers that. A false
// return keeps what was obtained, and the next call asks only for the rest.
bool MGBattingResource::Load(uint32_t loaderFlags) {
    if (!m_loadStarted) {
        // Taken on the first call only; flags passed by later calls are ignored until Release.
        flags = loaderFlags;
        // Only the batting stage has a cage: anywhere else no stage meshes or targets are set up.
        m_hasStage = GetCurrentStageId() == kBattingStageId;
        targetReady = m_hasStage ? 0u : 0x1FFFFu;
        if (m_hasStage) {
            // Without a stage action the cast gives null, and the area becomes null with it.
            auto* stage = dynamic_cast<CActionStage*>(GetActionById(kStageActionId));
            stage::CStageArea* area = stage != nullptr ? stage->streaming.currentArea : nullptr;
            m_meshes[0] = FindStageMeshById(stage, 0, area);
            for (int32_t i = 1; i < 12; ++i) m_meshes[i] = FindStageMeshById(stage, static_cast<uint16_t>(100 + i), area);
        }
        m_loadStarted = true;
    }
    for (int32_t i = 0; i < kBattingTableCount; ++i) {
        if (m_tables[i] == nullptr) m_tables[i] = teResourceCSV::Acquire(kBattingTablePaths[i]);
        if (m_tables[i] == nullptr) return false;
    }
    if (!m_sheetsLoaded) {
        uint32_t wanted[8];
        const int32_t n = SheetsForFlags(flags, wanted, 8);
        // A sheet that cannot be had yet is asked for again next time; those taken stay taken. A sheet the
        // sheet table does not know can never load: the game goes on without its sounds instead of waiting.
        while (m_sheetTried < n) {
            // m_sheetTried also counts skipped sheets while m_sheetCount counts those taken, so a
            // retry resumes at the right sheet and Release gives back only what was loaded.
            const uint32_t sheet = wanted[m_sheetTried];
            if (snd_cue::FindSheetRecord(sheet) != nullptr) {
                if (snd_cue::LoadSheet(sheet, nullptr, 0, 0) == 0) return false;
                m_sheets[m_sheetCount++] = sheet;
            }
            ++m_sheetTried;
        }
        m_sheetsLoaded = true;
    }
    if (!m_motionsRequested) {
        int32_t sets[32];
        const int32_t n = MotionSetsForFlags(flags, sets, 32);
        // Only starts the loading; the result is not looked at here because Poll asks for each set
        // again until it is there.
        for (int32_t i = 0; i < n; ++i) EnsureMotionSetLoaded(sets[i]);
        m_motionsRequested = true;
    }
    CreateLayouts();
    if (batterDraw == nullptr && (flags & kBattingAnyPerson) != 0) {
        // The category covers just this allocation and is popped before the null check, so the
        // early return cannot leave it pushed.
        vqd::heap_push_category(vqd::eHEAP_CATEGORY_CHARA, 0);
        batterDraw = new (std::nothrow) CHumanDraw(GetProtagonistModelName(), 0, 0, -1, 0, nullptr, 0);
        vqd::heap_pop_category();
        if (batterDraw == nullptr) return false;
        CHumanDraw::UpdateDrawObjects(batterDraw);
    }
    // Looked up here for Poll, which matches these ids against the texture lists of meshes 101 to
    // 105.
    for (int32_t i = 0; i < 9; ++i) m_renderTextures[i] = GetRenderTextureId(i);
    return true;
}

// Each wait returns false before anything is built, so it can be called every frame. The building
// at the end runs once, after which the answer stays true until Release.
bool MGBattingResource::Poll() {
    if (m_built) return true;
    if (!m_loadStarted) return false;
    if (batterDraw != nullptr && CHumanDraw::UpdateLoadState(batterDraw) != CHumanDraw::kReady) return false;
    for (teResourceCSV* table : m_tables)
        if (table != nullptr && !table->IsLoaded()) return false;
    if (!PollLayouts()) return false;
    int32_t sets[32];
    const int32_t motionSets = MotionSetsForFlags(flags, sets, 32);
    for (int32_t i = 0; i < motionSets; ++i)
        if (EnsureMotionSetLoaded(sets[i]) == 0) return false;
    // Has to follow PollLayouts, because a layout that is not built yet would be passed over and
    // not tried again.
    TakeDrawSlots();
    if (!m_remapsBuilt) {
        for (int32_t i = 0; i < 5; ++i) m_remaps[i].Install(m_meshes[1 + i], m_renderTextures);
        m_remapsBuilt = true;
    }
    BuildModels();
    // The types come first, since the pitch lists are built with them.
    pitchTypes.Build(m_tables[kBattingTableType]);
    pitchLists.Build(m_tables[kBattingTablePitch], pitchTypes);
    // The pitch tables live on in the built lists.
    teResourceCSV::Release(m_tables[kBattingTablePitch]);
    teResourceCSV::Release(m_tables[kBattingTableType]);
    // From here on GetTable answers null for these two; the pitches have to be read from
    // pitchTypes and pitchLists.
    m_tables[kBattingTablePitch] = m_tables[kBattingTableType] = nullptr;
    m_built = true;
    return true;
}

// Brings the object back to its state before Load, so it can be loaded again. The destructor calls
// it too, and it copes with a load that stopped halfway.
void MGBattingResource::Release() {
    for (teResourceCSV*& table : m_tables) {
        teResourceCSV::Release(table);
        table = nullptr;
    }
    // The textures go with their layouts.
    for (int32_t i = 0; i < kBattingMarkerCount; ++i) {
        // Only ids that came from a layout are cleared, as those textures go when the layouts are
        // deleted below.
        if (drawSlots[i] >= 0) markerTextures[i] = -1;
        drawSlots[i] = -1;
    }
    m_drawSlotsTaken = false;
    for (CCSEObjAll*& layout : layouts) {
        delete layout;
        layout = nullptr;
    }
    for (CCSEObjAll*& marker : markers) marker = nullptr;
    m_layoutsCreated = false;
    targetReady = mainReady = 0;
    for (int32_t i = 0; i < m_sheetCount; ++i) snd_cue::ReleaseSheet(m_sheets[i], 0, 0);
    m_sheetCount = m_sheetTried = 0;
    m_sheetsLoaded = m_motionsRequested = false;
    ReleaseModels();
    // Puts the stage models' own texture lists back, since the stage keeps using those models
    // after the game.
    for (MGBattingTextureRemap& remap : m_remaps) remap.Restore();
    m_remapsBuilt = false;
    ReleaseAllPictures();
    delete batterDraw;
    batterDraw = nullptr;
    // Only the pointers are dropped; the stage owns the meshes.
    for (IStagePartMesh*& mesh : m_meshes) mesh = nullptr;
    m_loadStarted = m_built = false;
}

const teResourceCSV* MGBattingResource::GetTable(int32_t index) const {
    return index >= 0 && index < kBattingTableCount ? m_tables[index] : nullptr;
}

MGBattingTables MGBattingResource::Tables() const {
    return {m_tables[0], m_tables[1], m_tables[2], m_tables[3], m_tables[4]};
}

// True means the row has an entry, not that its picture is loaded. Asking twice for a row adds
// nothing, and false comes only from a failed allocation, which may be tried again.
bool MGBattingResource::RequestPicture(int32_t row) {
    for (const Picture& p : m_pictures)
        if (p.row == row) return true;
    char path[kPinupPathBytes];
    if (!PinupPicturePath(Tables(), row, path, sizeof path)) {
        // No retry can mend the row's name: the picture fails once and for all, and the card stays blank.
        std::fprintf(stderr, "batting: pin-up %d has no picture\n", row);
        // An entry without a loader marks the failure: later requests find it and stop, and
        // ArePicturesLoaded does not wait for it.
        m_pictures.push_front({row, nullptr});
        return true;
    }
    auto* loader = new (std::nothrow) CFileTexture(path, vqd::eHEAP_CATEGORY_MISSION, 4, true, 0, 0, 0, false);
    if (loader == nullptr) return false;
    m_pictures.push_front({row, loader});
    return true;
}

// Also true when nothing was requested.
bool MGBattingResource::ArePicturesLoaded() const {
    for (const Picture& p : m_pictures)
        if (p.loader != nullptr && !p.loader->IsLoaded()) return false;
    return true;
}

void MGBattingResource::ReleasePicture(int32_t row) {
    for (auto it = m_pictures.begin(); it != m_pictures.end(); ++it) {
        if (it->row != row) continue;
        delete it->loader;
        // Erasing invalidates the iterator, so the method returns at once; one entry is enough
        // because a row is listed only once.
        m_pictures.erase(it);
        return;
    }
}

void MGBattingResource::ReleaseAllPictures() {
    for (Picture& p : m_pictures) delete p.loader;
    m_pictures.clear();
}

// Returns 0 whenever there is no picture to show: the row was not requested, is still loading or
// has failed.
int32_t MGBattingResource::GetPictureTextureId(int32_t row) const {
    for (const Picture& p : m_pictures)
        if (p.row == row) return p.loader != nullptr && p.loader->IsLoaded() && p.loader->result == 1 && p.loader->texture >= 0 ? p.loader->texture : 0;
    return 0;
}
