/*
 * Loads layout projects into a fixed set of slots, updates their play states and queues their
 * quads for drawing. A CCSEObjAll takes a free slot and starts a CseProjectLoader, whose OnLoaded
 * prepares the project record and starts the texture pack. Setup is called until both are ready
 * and then makes one CSEObj for each project object. States entered through QueueState share one
 * play list, which CSEQueueLayouts sorts and draws by layer. The call for layer 0 empties that
 * list, so it has to be the last of a frame.
 */
#include "src/cse/layout.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/base/heap.h"
#include "engine/gs/immediate_draw.h"
#include "engine/gs/render_context.h"
#include "engine/gs/target_packets.h"
#include "engine/gs/sprite_list.h"
#include "engine/system/debug_output.h"
#include "port/letterbox.h"
#include "src/action/action_manager.h"
#include "src/cse/layout_internal.h"
#include "src/cse/sprite.h"
#include "src/cse/texture_bank.h"
#include "src/file/file_base.h"
#include "src/file/file_cse.h"
#include "src/render_target/render_target.h"

// Reads a slot's ".csb" file and prepares its project record on arrival.
class CseProjectLoader : public CFileBase {
public:
    CseProjectLoader(const char* path, uint32_t heapCategory, int32_t slotIndex)
        : CFileBase(path, heapCategory, kFileLoadAlloc, 0), slot(slotIndex) {}
    void OnLoaded(uint32_t size, int32_t result, uint32_t fileHandle) override;
    int32_t slot;
};

namespace {
namespace layout_system {

constexpr const char* kSource = "src/cse/layout";
constexpr uint32_t kTextureFlags = 7;
// CseResetPlayTable doubles this number, so the resting table holds 512 entries.
constexpr int32_t kRestingPlayList = 256;
// A layout drawn into a texture: the texture's size when the project gives none, and the quads one draw
// takes at most.
constexpr float kTextureWidth = 1280.0f, kTextureHeight = 720.0f;
constexpr uint32_t kTextureQuads = 1024;

// The index of a slot also names its texture bank, so the two are released together in
// CseDetachSlot.
CseLayoutSlot g_slots[kCseLayoutSlotCount];
int32_t g_heapCategory = kCseHeapCategory;
CSEPlayState* g_first = nullptr;
CSEPlayState* g_last = nullptr;
cse_system::PlayList g_playList;
// A state whose own stamp equals this one is already in the play list. Raising it makes all states
// eligible again without visiting them.
uint32_t g_playListStamp = 1;

bool ValidSlot(int32_t slot) { return slot >= 0 && slot < kCseLayoutSlotCount; }

// Keeps the text and prints it but does not mark the slot as failed; callers set that themselves.
// The slot must be valid, since it is not tested here.
void Report(int32_t slot, const char* what) {
    CseLayoutSlot& s = g_slots[slot];
    std::snprintf(s.error, sizeof s.error, "%s", what);
    vqd::debug_print("CSE: layout slot %d: %s\n", slot, what);
}

// Once the file has arrived (or failed), its loader goes; a failure marks the slot.
void PollLoader(int32_t slot) {
    CseLayoutSlot& s = g_slots[slot];
    if (s.loader == nullptr || !s.loader->IsLoaded()) return;
    // A finished loader without a project means that the read failed or the data was refused.
    // OnLoaded may have left a more exact reason, so the general one is used only when the error
    // text is empty.
    if (s.project == nullptr && !s.failed) {
        s.failed = true;
        if (s.error[0] == '\0') Report(slot, "the project file could not be read");
    }
    delete s.loader;
    s.loader = nullptr;
}

// Gives 1 for a background project, 0 for an ordinary one, and -1 for one that is not drawn or has
// no project.
int32_t LayerOf(const CSEPlayState* state, int32_t slot) {
    const CseProjectRecord* project = CseGetSlotProject(slot);
    if (state == nullptr || project == nullptr) return -1;
    if (project->kind == kCsbKindBackground) return 1;
    return project->kind == kCsbKindExcluded ? -1 : 0;
}

}  // namespace layout_system
}  // namespace

// ---- shared internals

namespace cse_system {

CSEPlayState*& FirstState() { return layout_system::g_first; }
CSEPlayState*& LastState() { return layout_system::g_last; }
PlayList& FramePlayList() { return layout_system::g_playList; }
uint32_t& PlayListStamp() { return layout_system::g_playListStamp; }

void QueueState(CSEPlayState* state, uint32_t& stateStamp) {
    PlayList& l = layout_system::g_playList;
    // A state enters the list at most once per stamp, however often it is queued.
    if (stateStamp == layout_system::g_playListStamp) return;
    // Creating the table raises the stamp, which is why the stamp is read again below when it is
    // copied to the state. If the allocation fails, the capacity stays 0 and the next test refuses
    // the state.
    if (l.entries == nullptr) CseResetPlayTable(layout_system::kRestingPlayList);
    if (l.count >= l.capacity) {
        // A full list refuses the state for this frame.
        if (!l.reportedFull) vqd::debug_print("CSE: the play list of %d entries is full\n", l.capacity);
        // The message appears once until the list is emptied or rebuilt, not once for each refused
        // state.
        l.reportedFull = true;
        return;
    }
    l.entries[l.count++] = state;
    stateStamp = layout_system::g_playListStamp;
}

// Entries become null instead of being closed up, so the others keep their order. CSEQueueLayouts
// skips the nulls; without this it would follow a pointer to a state that has gone.
void UnqueueState(const CSEPlayState* state) {
    PlayList& l = layout_system::g_playList;
    for (int32_t i = 0; i < l.count; ++i)
        if (l.entries[i] == state) l.entries[i] = nullptr;
}

// The step counts sixtieths of a second: a frame length of 1/30 gives 2.0. Without a manager or a
// positive length it is 1.0.
float FrameStep() {
    const CActionManager* am = g_pActionManager;
    return am != nullptr && am->m_frameLength > 0.0f ? am->m_frameLength * 60.0f : 1.0f;
}

bool GamePaused() {
    const CActionManager* am = g_pActionManager;
    return am != nullptr && (am->m_gameSpeed == 0 || am->m_pauseLike != 0);
}

// A state detached from its slot has slot -1 and so gets no texture.
int32_t BankTexture(int32_t slot, uint32_t textureIndex) {
    return slot >= 0 ? CseBankTexture(static_cast<uint32_t>(slot), textureIndex) : -1;
}

void BatchQuad(float* corners, const uint32_t* colours, int32_t texture, const float* uv, uint16_t priority,
               uint32_t blendSelector, bool adjust) {
    Brix::adjust_points(corners, 4, !adjust);
    vqd::gs_sprite_corner c[4];
    for (int i = 0; i < 4; ++i) c[i] = vqd::gs_sprite_corner{corners[2 * i], corners[2 * i + 1], colours[i]};
    vqd::gs_sprite_desc d{};
    d.texture = static_cast<uint32_t>(texture);  // 0-based; -1 becomes "none" in the list
    // Corners are x, y pairs, with corner 1 below corner 0 and corner 2 to its right. For (10,20),
    // (10,50) and (110,20) the width is 100 and the height 30.
    d.width = corners[4] - corners[0];
    d.height = corners[3] - corners[1];
    std::memcpy(d.uv, uv, sizeof d.uv);
    const uint32_t flags = vqd::kSpriteFourCorners | (blendSelector & 3) << vqd::kSpriteBlendShift;
    // While a redirect is set, the quad goes to that list and not to the frame's batch. Adding 1
    // turns texture 5 into 6, and -1, held as 0xFFFFFFFF, wraps to 0 for none.
    if (g_QuadRedirect != nullptr) {
        // The list keeps textures 1-based, as the frame's batch does.
        d.texture = (d.texture + 1) & 0xFFFF;
        g_QuadRedirect->add_uv1(0, &d, c, priority, flags);
        return;
    }
    vqd::gs_batch_add_quad(0, &d, c, priority, flags);
}

// DrawToRenderTexture points this at a list on its own stack, so it must be null again before that
// method returns.
vqd::cgs_sprite_list* g_QuadRedirect = nullptr;

}  // namespace cse_system

// ---- loading

void CseProjectLoader::OnLoaded(uint32_t, int32_t loadResult, uint32_t) {
    using namespace layout_system;
    if (!ValidSlot(slot)) return;
    CseLayoutSlot& s = g_slots[slot];
    // Returning without a project is enough to signal failure here: PollLoader finds the loader
    // finished and marks the slot.
    if (loadResult != 1 || buffer == nullptr) return;
    char error[112];
    vqd::heap_push_category(CseGetHeapCategory(), 0);
    CseProjectRecord* record = CsePrepareProject(buffer, size, error, sizeof error);
    vqd::heap_pop_category();
    // The record holds its own copy: the file's bytes go now.
    if (!externalBuffer) vqd::heap_free(buffer);
    buffer = nullptr;
    if (record == nullptr) {
        char line[sizeof s.error];
        // The precisions limit the line to 63 + 2 + 62 = 127 characters, so a long path can't push
        // out the reason.
        std::snprintf(line, sizeof line, "%.63s: %.62s", path, error);
        Report(slot, line);
        s.failed = true;
        return;
    }
    s.project = record;
    // The texture pack beside the file; its end binds the slot's bank to the record.
    char pack[vqd::kPathChars];
    // Dropping the last four characters removes the ".csb" that the CCSEObjAll constructor
    // appended, so "a/b.csb" gives "a/b.par".
    std::snprintf(pack, sizeof pack, "%.*s.par", static_cast<int>(std::strlen(path) - 4), path);
    vqd::heap_push_category(CseGetHeapCategory(), 0);
    s.textures = new CFileArchiveCSETex(pack, static_cast<uint32_t>(CseGetHeapCategory()), kTextureFlags,
                                        static_cast<uint32_t>(slot), record);
    vqd::heap_pop_category();
}

// A slot being unloaded: its play states (the layout's objects and every further instance) let go of the
// project, the texture pack frees the record before it goes, and the bank releases its textures.
void CseDetachSlot(int32_t slot) {
    using namespace layout_system;
    if (!ValidSlot(slot)) return;
    for (CSEPlayState* p = g_first; p != nullptr; p = p->m_next) {
        if (p->m_slot != slot) continue;
        // The state stays in the linked list and may live on. With a null record
        // CseUpdatePlayStates passes over it, and with slot -1 it belongs to no layer.
        p->m_slot = -1;
        p->m_record = nullptr;
        p->m_nodes.clear();
        p->m_attachments.clear();
        p->m_overrides.clear();
        cse_system::UnqueueState(p);
    }
    CseLayoutSlot& s = g_slots[slot];
    delete s.loader;
    if (s.textures != nullptr) {
        s.textures->ReleaseProject();
        delete s.textures;
    } else {
        vqd::heap_free(s.project);
    }
    CseReleaseTextureBank(static_cast<uint32_t>(slot));
    // Resetting the slot also clears its used mark, which lets the next CCSEObjAll take it.
    s = CseLayoutSlot{};
}

const CseLayoutSlot& CseGetLayoutSlot(int32_t slot) {
    // An index out of range gets a shared empty slot, so callers can read fields without a test.
    // It is not marked as failed, which is why HasFailed tests for a negative slot itself.
    static const CseLayoutSlot kNone{};
    return layout_system::ValidSlot(slot) ? layout_system::g_slots[slot] : kNone;
}

// Null until OnLoaded has prepared the record, so callers have to expect null while a layout
// loads.
const CseProjectRecord* CseGetSlotProject(int32_t slot) {
    return layout_system::ValidSlot(slot) ? layout_system::g_slots[slot].project : nullptr;
}

int32_t CseGetSlotObjectCount(int32_t slot) {
    const CseProjectRecord* p = CseGetSlotProject(slot);
    return p != nullptr ? p->objectCount : 0;
}

int32_t CseLayoutSlotsInUse() {
    int32_t n = 0;
    for (const CseLayoutSlot& s : layout_system::g_slots) n += s.used ? 1 : 0;
    return n;
}

// ---- objects

CSEObj::CSEObj(int32_t slot, int32_t index, int32_t show) : m_index(index) {
    const CseProjectRecord* project = CseGetSlotProject(slot);
    Bind(slot, project != nullptr ? project->GetObject(index) : nullptr);
    SetAnim(0, kCseAnimRawIndex);
    // An object created with show 0 is hidden and also held by kCseHeld.
    SetHidden(show == 0 ? 1 : 0);
    if (show == 0) m_flags |= kCseHeld;
}

CSEObj::~CSEObj() = default;

void CSEObj::Restart(int32_t flag) {
    // The index is taken before Stop, so the restart does not depend on what Stop leaves in it. A
    // flag of 0 starts animation 0 instead of the current one.
    const int32_t index = flag != 0 ? m_animIndex : 0;
    Stop();
    SetAnim(index, kCseAnimRawIndex);
    SetHidden(0);
}

// The values replace position and scale and are not added to them, so a second call changes
// nothing more.
void CSEObj::ApplyTransform() {
    m_x = m_tfX;
    m_y = m_tfY;
    m_scaleX = m_tfScaleX;
    m_scaleY = m_tfScaleY;
}

CCSEObjAll::CCSEObjAll(const char* name, int32_t flag) : m_flag(flag) {
    using namespace layout_system;
    std::snprintf(m_name, sizeof m_name, "%s", name != nullptr ? name : "");
    // The first unused slot is taken. If all are in use, m_slot stays negative, and Setup,
    // HasFailed and the destructor all test for that.
    for (int32_t i = 0; i < kCseLayoutSlotCount; ++i) {
        if (g_slots[i].used) continue;
        m_slot = i;
        break;
    }
    if (m_slot < 0) {
        vqd::debug_print("CSE: no free layout slot for \"%s\"\n", m_name);
        return;
    }
    CseLayoutSlot& s = g_slots[m_slot];
    s = CseLayoutSlot{};
    s.used = true;
    // m_name was cut to fit above, so a name that is too long is refused here; otherwise the
    // shortened name could load a different project. The failed slot stays in use until the
    // destructor detaches it.
    if (name == nullptr || name[0] == '\0' || std::strlen(name) >= sizeof m_name) {
        s.failed = true;
        Report(m_slot, "the project name is empty or too long");
        return;
    }
    char path[vqd::kPathChars];
    std::snprintf(path, sizeof path, "%s%s.csb", kCseFolder, m_name);
    vqd::heap_push_category(CseGetHeapCategory(), 0);
    s.loader = new CseProjectLoader(path, static_cast<uint32_t>(CseGetHeapCategory()), m_slot);
    vqd::heap_pop_category();
    PollLoader(m_slot);  // a load that could not even be queued has failed already
}

CCSEObjAll::~CCSEObjAll() {
    // The objects go while their slot is still bound; CseDetachSlot then unbinds whatever other
    // states still use it.
    for (CSEObj* o : m_objects) delete o;
    m_objects.clear();
    if (m_slot >= 0) CseDetachSlot(m_slot);
    delete m_texture;
}

CRenderTexture* CCSEObjAll::MakeRenderTexture() {
    // Before Setup has built the objects this returns null, and afterwards repeated calls return
    // the same texture.
    if (m_texture != nullptr || !m_built) return m_texture;
    const CseProjectRecord* project = m_slot >= 0 ? CseGetSlotProject(m_slot) : nullptr;
    // Each side falls back on its own: a project of width 0 and height 512 gets 1280 by 512.
    const float width = project != nullptr && project->width != 0 ? float(project->width) : layout_system::kTextureWidth;
    const float height = project != nullptr && project->height != 0 ? float(project->height) : layout_system::kTextureHeight;
    char name[80];
    std::snprintf(name, sizeof name, "cse_%s", m_name);
    // A texture the device refused keeps colour id -1: the objects still leave the screen, and nothing is
    // drawn into it.
    m_texture = new CRenderTexture(width, height, kRenderTargetFormat, 0, 1, name);
    // Storage for 1024 quads and for the draw order is set aside once here and used again by each
    // DrawToRenderTexture call.
    m_quadRecords.resize(layout_system::kTextureQuads * vqd::kBatchListRecordBytes);
    m_drawOrder.reserve(m_objects.size());
    for (CSEObj* o : m_objects) {
        o->SetManualUpdate(1);
        o->SetDrawnToTexture(1);
    }
    return m_texture;
}

void CCSEObjAll::DrawToRenderTexture() {
    vqd::render_context* c = vqd::gs_current_render_context();
    if (m_texture == nullptr || m_texture->m_colourId < 0 || c == nullptr) return;
    vqd::cgs_sprite_list list{m_quadRecords.data(), nullptr, uint32_t(m_quadRecords.size()), 0, 0};
    // Owners may change the order values between frames; equal values keep the layout's own order, which is
    // the objects' index order (a plain sort on both keys needs no scratch memory, unlike a stable one).
    m_drawOrder.assign(m_objects.begin(), m_objects.end());
    std::sort(m_drawOrder.begin(), m_drawOrder.end(), [](const CSEObj* a, const CSEObj* b) {
        if (a->m_order != b->m_order) return a->m_order < b->m_order;
        return a->GetIndex() < b->GetIndex();
    });
    // While this is set, BatchQuad collects the objects' quads in the local list. Nothing is drawn
    // yet, so the render target can be switched afterwards.
    cse_system::g_QuadRedirect = &list;
    for (const CSEObj* o : m_drawOrder)
        if (!o->IsHidden()) o->QueueQuads(true);
    cse_system::g_QuadRedirect = nullptr;
    // The key holds the first bind argument in its upper 32 bits and the second in its lower 32.
    // It is saved before the bind below replaces it, and a key of 0x0000000300000001 is restored
    // as bind(3, 1).
    const uint64_t previous = c->bound_target_key;
    // The target is bound first, then cleared, then drawn into, so the last frame's picture does
    // not show through the new one.
    vqd::gs_bind_render_target(m_texture->m_colourId, 0);
    vqd::gs_clear(1, 0);
    list.draw_all(1);
    // A context that had bound nothing yet gets the display's target, as at the start of a frame.
    if (previous == ~uint64_t{0}) vqd::gs_bind_render_target(0, 0);
    else vqd::gs_bind_render_target(int32_t(uint32_t(previous >> 32)), int32_t(uint32_t(previous)));
}

bool CCSEObjAll::HasFailed() const { return m_slot < 0 || CseGetLayoutSlot(m_slot).failed; }

// Returns 1 only on the call that builds the objects. It returns 0 while loading, after a failure
// and once built, so a caller that polls it needs HasFailed to notice a layout that will not
// arrive.
int32_t CCSEObjAll::Setup(int32_t show) {
    using namespace layout_system;
    if (m_built || m_slot < 0) return 0;
    PollLoader(m_slot);
    const CseLayoutSlot& s = g_slots[m_slot];
    if (s.project == nullptr) return 0;
    // A pack that failed counts as finished: its textures stay -1.
    if (s.textures != nullptr && !s.textures->IsLoaded()) return 0;
    vqd::heap_push_category(CseGetHeapCategory(), 0);
    m_objects.reserve(s.project->objectCount);
    // Position i in m_objects is object i of the project, the same index DrawToRenderTexture uses
    // to break ties.
    for (int32_t i = 0; i < s.project->objectCount; ++i) m_objects.push_back(new CSEObj(m_slot, i, show));
    vqd::heap_pop_category();
    m_built = true;
    return 1;
}

// ---- the system

void CseCommonInit() { CseResetPlayTable(layout_system::kRestingPlayList); }

void CseCommonRelease() {
    cse_system::PlayList& l = layout_system::g_playList;
    vqd::heap_free(l.entries);
    // With the entries pointer null again, a later QueueState builds a new table instead of
    // writing to the freed one.
    l = cse_system::PlayList{};
}

void CseUpdatePlayStates() {
    using namespace layout_system;
    // Two passes over the same list update the screen-fitted states after all the others. Hidden,
    // manual and unbound states are left out of both.
    for (const bool fitted : {false, true}) {
        for (CSEPlayState* p = g_first; p != nullptr; p = p->m_next) {
            if (p->m_screenFit != fitted || p->m_manual || p->m_hidden || p->m_record == nullptr) continue;
            p->Update();
        }
    }
}

void CSEQueueLayouts(int32_t layer) {
    using namespace layout_system;
    cse_system::PlayList& l = g_playList;
    struct Entry {
        CSEPlayState* state;
        uint16_t layoutPriority;
    };
    // The sort works on a copy, so the play list keeps its order for the call that draws the other
    // layer.
    std::vector<Entry> entries;
    entries.reserve(static_cast<size_t>(l.count));
    for (int32_t i = 0; i < l.count; ++i) {
        CSEPlayState* p = l.entries[i];
        // Null entries come from UnqueueState. For layer 0 or 1 a match also proves that the slot
        // has a project, so its priority can be read below without a test.
        if (p == nullptr || LayerOf(p, p->m_slot) != layer) continue;
        entries.push_back(Entry{p, CseGetSlotProject(p->m_slot)->priority});
    }
    // Larger layout priorities first (smaller 2-D priorities are in front), then by order value; equal
    // keys keep the order of their updates.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.layoutPriority != b.layoutPriority) return a.layoutPriority > b.layoutPriority;
        return a.state->m_order < b.state->m_order;
    });
    for (const Entry& e : entries) e.state->QueueQuads(layer == 0 && !e.state->m_screenFit);
    // The list must survive the background call, because the states of layer 0 are still waiting
    // in it.
    if (layer != 0) return;
    // The table itself is kept for the next frame; only the count goes back to 0, and the new
    // stamp lets each state queue again.
    l.count = 0;
    l.reportedFull = false;
    ++g_playListStamp;
    // Every 2-D draw of the frame has run: the prompt handler shows the frame's commands with it.
    HandSubmittedSpriteCommands();
}

// The category is read at each allocation, not stored with a slot. OnLoaded reads it when the file
// arrives, so a category meant for a whole layout has to stay set until then.
void CseSetHeapCategory(int32_t category) { layout_system::g_heapCategory = category; }
void CseResetHeapCategory() { layout_system::g_heapCategory = kCseHeapCategory; }
int32_t CseGetHeapCategory() { return layout_system::g_heapCategory; }

// Whatever was queued is dropped, and the new stamp lets those states enter the new table. An n of
// 256 gives 512 entries; 0 or less leaves no table.
void CseResetPlayTable(int32_t n) {
    cse_system::PlayList& l = layout_system::g_playList;
    vqd::heap_free(l.entries);
    l = cse_system::PlayList{};
    ++layout_system::g_playListStamp;
    const int32_t capacity = n > 0 ? 2 * n : 0;
    if (capacity == 0) return;
    // The table uses the fixed category, whatever CseSetHeapCategory has chosen for layouts.
    vqd::heap_push_category(kCseHeapCategory, 0);
    void* block = vqd::heap_alloc_tagged(sizeof(CSEPlayState*) * static_cast<size_t>(capacity), layout_system::kSource, __LINE__);
    vqd::heap_pop_category();
    // The list was reset above, so a failed allocation leaves capacity 0 and QueueState refuses
    // states instead of writing through null.
    if (block == nullptr) return;
    std::memset(block, 0, sizeof(CSEPlayState*) * static_cast<size_t>(capacity));
    l.entries = static_cast<CSEPlayState**>(block);
    l.capacity = capacity;
}

// This rebuilds the table even if the present one is large enough, so a call in mid-frame loses
// the states already queued.
void CseReservePlayList(int32_t n) { CseResetPlayTable(n); }
int32_t CseGetPlayListCapacity() { return layout_system::g_playList.capacity; }
void CseCountHintNoop(int32_t) {}
void CseNoop() {}

CSEPlayState* SetCseObjValue(CActionBase*, CSEPlayState* object, int32_t value) {
    // The override takes 16 bits, so values should stay between -32768 and 32767. The owner
    // argument is not used.
    if (object != nullptr) object->SetTextureOverride(static_cast<int16_t>(value));
    return object;
}

void SetCseLayoutValue(CActionBase* owner, CCSEObjAll* layout, int32_t value) {
    // A layout that Setup has not built yet is left alone and the value is not remembered, so it
    // has to be set again after the build.
    if (layout == nullptr || !layout->IsBuilt()) return;
    for (int32_t i = 0; i < layout->GetObjCount(); ++i) SetCseObjValue(owner, layout->GetObj(i), value);
}
