/*
 * Turns the course's swapped records into obstacle objects and passes each frame's calls on to
 * them. Load fills slots from the start of the array, and ForEach walks the first m_count slots,
 * skipping null ones. Meshes and hit factors are held per kind, so BindModels and LoadHitFactors
 * fill them apart from Load, and a reload keeps them. HitTest joins the two sides: the block gives
 * a strength, the manager's factor makes it damage.
 */
#include "src/minigame/32BoatChase/mgbc_block_man.h"

#include <cmath>
#include <cstring>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "src/action/action_manager.h"
#include "src/minigame/32BoatChase/mgbc_game.h"
#include "src/stage/stage_action.h"
#include "src/stage_parts/stage_parts_mesh.h"

namespace {
namespace mgbc_blocks {

constexpr int32_t kStageActionId = 7;
constexpr int32_t kFactorWord = 16;

uint32_t Swap32(uint32_t v) { return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24); }

template <class T>
CMgBcBlockBase* Make() {
    return new T;
}
// The class of each kind, by kind.
using Factory = CMgBcBlockBase* (*)();
// Indexed directly by the record's kind, so the order here must follow BcBlockKind.
constexpr Factory kFactories[eBcBlockKindCount] = {Make<CMgBcBlockDrum>,      Make<CMgBcBlockBuoy>,
                                                   Make<CMgBcBlockBuoyBasin>, Make<CMgBcBlockLineSignS>,
                                                   Make<CMgBcBlockLineSignB>, Make<CMgBcBlockCargo>};

CMgBcBlockBase* Create(const BcBlockRecord& record) {
    // Checked before the heap category is pushed, so this early return leaves the category stack
    // balanced.
    if (record.kind < 0 || record.kind >= eBcBlockKindCount) return nullptr;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_STAGE, 0);
    CMgBcBlockBase* block = kFactories[record.kind]();
    block->Place(record);
    vqd::heap_pop_category();
    return block;
}

}  // namespace mgbc_blocks
}  // namespace

CMgBcBlockMan::~CMgBcBlockMan() { DeleteAll(); }

template <class Step>
void CMgBcBlockMan::ForEach(Step step) {
    for (int32_t i = 0; i < m_count; ++i)
        if (CMgBcBlockBase* block = m_blocks[i]) step(block);
}

void CMgBcBlockMan::DeleteAll() {
    // Walks the whole array rather than m_count; deleting an empty slot does nothing.
    for (CMgBcBlockBase*& block : m_blocks) {
        delete block;
        block = nullptr;
    }
    m_count = 0;
}

void CMgBcBlockMan::Clear() {
    // The pointers are dropped, so blocks still owned here must go through DeleteAll first.
    for (CMgBcBlockBase*& block : m_blocks) block = nullptr;
    m_count = 0;
    for (int32_t k = 0; k < eBcBlockKindCount; ++k) {
        m_meshes[k] = nullptr;
        m_factors[k] = 0.0f;
    }
}

bool CMgBcBlockMan::Load(void* records, int32_t count) {
    if (records == nullptr || count < 0 || count > kBcBlockCapacity) return false;
    DeleteAll();
    auto* bytes = static_cast<uint8_t*>(records);
    for (int32_t i = 0; i < count; ++i) {
        uint32_t words[kBcBlockRecordBytes / 4];
        std::memcpy(words, bytes + size_t(i) * kBcBlockRecordBytes, sizeof words);
        // The swapped words are also written back, so a buffer must be freshly read for each Load:
        // a second pass would swap it back. Bytes 00 00 00 05, read on a little-endian machine as
        // 0x05000000, become 5.
        for (uint32_t& w : words) w = mgbc_blocks::Swap32(w);
        std::memcpy(bytes + size_t(i) * kBcBlockRecordBytes, words, sizeof words);
        BcBlockRecord record;
        std::memcpy(&record, words, sizeof record);
        // An unknown kind leaves a null slot that still counts towards m_count.
        m_blocks[i] = mgbc_blocks::Create(record);
    }
    m_count = count;
    return true;
}

void CMgBcBlockMan::BindModels() {
    auto* stage = dynamic_cast<CActionStage*>(GetActionById(mgbc_blocks::kStageActionId));
    if (stage == nullptr) return;
    for (int32_t k = 0; k < eBcBlockKindCount; ++k)
        m_meshes[k] = FindStageMeshById(stage, kBcBlockMeshIds[k], stage->streaming.currentArea);
}

void CMgBcBlockMan::LoadHitFactors() {
    const auto* game = dynamic_cast<CActionMgBcGame*>(GetActionById(kActionIdMgBcGame));
    if (game == nullptr) return;
    // Negated, so damage comes out as a loss: a parameter of 10 gives -10, and a hit of strength
    // 0.5 then does -5.
    for (int32_t k = 0; k < eBcBlockKindCount; ++k) m_factors[k] = -float(game->GetParams().Int(mgbc_blocks::kFactorWord + k));
}

void CMgBcBlockMan::SetSeaLevel(float y) {
    ForEach([y](CMgBcBlockBase* b) { b->m_position[1] = y; });
}

void CMgBcBlockMan::Update() {
    ForEach([](CMgBcBlockBase* b) { b->Update(); });
}

void CMgBcBlockMan::UpdateVisibility() {
    ForEach([this](CMgBcBlockBase* b) { b->UpdateVisibility(GetMesh(b->m_kind)); });
}

#define MGBC_BLOCK_DRAW(name) \
    void CMgBcBlockMan::name() { ForEach([this](CMgBcBlockBase* b) { b->name(GetMesh(b->m_kind)); }); }
MGBC_BLOCK_DRAW(DrawShadowBrightness)
MGBC_BLOCK_DRAW(DrawOpaque)
MGBC_BLOCK_DRAW(DrawShadowLayer0)
MGBC_BLOCK_DRAW(DrawShadowLayer1)
MGBC_BLOCK_DRAW(DrawSorted)
MGBC_BLOCK_DRAW(DrawFading)
#undef MGBC_BLOCK_DRAW

void CMgBcBlockMan::HitTest(BcHitReaction* reaction, uint32_t primitive, const float* point, float speed) {
    // Every owner answers (no early stop); with several the last one wins.
    ForEach([&](CMgBcBlockBase* b) {
        if (!b->OwnsPrimitive(primitive)) return;
        const float strength = b->OnHit(reaction, point, speed);
        // Written after OnHit, so it replaces any damage value set there. Halves round away from
        // zero: 0.25 × -10 = -2.5 gives -3.
        reaction->damage = static_cast<int32_t>(std::lround(strength * GetHitFactor(b->m_kind)));
    });
}
