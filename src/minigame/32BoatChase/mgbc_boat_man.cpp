/*
 * Holds the shared state of the race (boats, route table, model bindings, gauges) and passes calls
 * on to it; either boat may be absent, so its pointer is tested before use. PlaceAtStart reads the
 * first route point, so LoadRoute has to come before it. Update gathers the attack requests as
 * bits before the boats move and spends them after contacts and Step, so range and facing are
 * judged on the new positions. Damage is added to the hit points through BcClampHp. GaugeStep then
 * derives the bar fills and the escape flag from those same positions and hit points.
 */
#include "src/minigame/32BoatChase/mgbc_boat_man.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/collision/world_queries.h"
#include "engine/gs/gs_context.h"
#include "src/action/action_manager.h"
#include "engine/base/text_encoding.h"
#include "engine/base/utf8_check.h"
#include "src/chase/chase_gauge.h"
#include "src/cse/font.h"
#include "src/hud/start_caption.h"
#include "src/msg/caption_lookup.h"
#include "src/msg/language_index.h"
#include "src/msg/scenario_state.h"
#include "src/stage_parts/stage_parts_auto_door_nodes.h"
#include "src/story/chapter_record.h"
#include "src/cse/layout.h"
#include "src/minigame/32BoatChase/mgbc_block_man.h"
#include "src/minigame/32BoatChase/mgbc_boat_enemy.h"
#include "src/minigame/32BoatChase/mgbc_boat_player.h"
#include "src/minigame/32BoatChase/mgbc_gauge_distance.h"
#include "src/minigame/32BoatChase/mgbc_manager.h"
#include "src/stage/stage_action.h"
#include "src/stage_parts/stage_parts_mesh.h"
#include "src/string_tbl/file_string_tbl.h"
#include "src/string_tbl/text_tables.h"

namespace {
namespace mgbc_referee {

// Compared with the dot product of two unit vectors: a result below it means the target lies more
// than 45 degrees off the bow.
constexpr float kCos45 = 0.70710677f;
constexpr int32_t kStageActionId = 7;
constexpr float kObstacleProbeRadius = 2.0f;

// Reverses the four bytes: 0x0000803F becomes 0x3F800000, which read as a float is 1.0.
uint32_t Swap32(uint32_t v) { return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24); }

// Uses three components only, so the fourth float of a position or direction never counts towards
// a distance or an angle.
float Dot3(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Can be null, so each user tests the result before touching the item.
CSEObj* HudItem() { return BcChaseHudObject(kBcHudItem); }

// The HUD item's flash: animation n by raw index, no longer running while paused.
void PlayHudAnim(int32_t anim) {
    if (CSEObj* item = HudItem()) {
        item->SetAnim(anim, kCseAnimRawIndex);
        item->m_flags &= ~kCseRunPaused;
    }
}

// The riders' names under their gauges: text nodes 12 (the player's rider) and 13 (the CPU's) of the HUD item.
constexpr uint32_t kPlayerNameNode = 12;
constexpr uint32_t kEnemyNameNode = 13;
constexpr float kNameDrawOrder = 32768.0f;
// The player's rider is Minegawa, whose display name the protagonists' names already hold. The CPU rider's
// name has no text of its own yet: this slot, beside the protagonists' display names, is the game's choice
// until the chase's data names it.
constexpr uint32_t kEnemyNameTable = 508;
constexpr uint32_t kEnemyNameString = 0;

// Needs g_pFont, which Draw2D tests before calling. The node sets the font up first, then the draw
// order is put on top; a null name prints as nothing, since "%s" must not be given a null pointer.
void PrintRiderName(CSEObj* item, uint32_t node, const char* name) {
    item->SetupFontFromNode(node, 0);
    g_pFont->m_z = kNameDrawOrder;
    g_pFont->Printf("%s", name != nullptr ? name : "");
}

// The index of a named node of a boat's hull, -1 without the mesh's node access or the node.
int32_t HullNode(IStagePartMesh* hull, const char* name) {
    const IStagePartNodeMesh* nodes = StagePartNodeMeshOf(hull);
    return nodes != nullptr ? nodes->FindNode(name) : -1;
}

}  // namespace mgbc_referee
}  // namespace

CMgBcBoatMan::CMgBcBoatMan() { CreateGauges(); }

CMgBcBoatMan::~CMgBcBoatMan() {
    DeleteBoats();
    // Taken by reference so that the array slots themselves become null, not copies of them.
    for (CChaseGauge*& g : m_hpGauges) {
        delete g;
        g = nullptr;
    }
    delete m_distance;
    m_distance = nullptr;
}

// Can be called again: whatever gauges exist are deleted first, and deleting the null initial
// values does nothing. The category push must be matched by the pop, or later allocations would be
// booked under the 2D category too.
void CMgBcBoatMan::CreateGauges() {
    for (CChaseGauge*& g : m_hpGauges) delete g;
    delete m_distance;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_2D, 0);
    // Slot 0 is the player's bar and slot 1 the CPU boat's; GaugeStep pairs them with the boats in
    // that order.
    m_hpGauges[0] = new CChaseGauge(1);
    m_hpGauges[1] = new CChaseGauge(0);
    m_distance = new CMgBcGaugeDistance;
    vqd::heap_pop_category();
}

void CMgBcBoatMan::CreatePlayerBoat() {
    DeleteBoat(0);
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_CHARA, 0);
    m_player = new CMgBcBoatPlayer;
    vqd::heap_pop_category();
}

void CMgBcBoatMan::CreateEnemyBoat() {
    DeleteBoat(1);
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_CHARA, 0);
    m_enemy = new CMgBcBoatEnemy;
    vqd::heap_pop_category();
}

// Index 0 is the player's boat, 1 the CPU's, and another index does nothing. The pointer is nulled
// because the rest of the class takes a non-null pointer for a living boat.
void CMgBcBoatMan::DeleteBoat(int32_t index) {
    if (index == 0) {
        delete m_player;
        m_player = nullptr;
    } else if (index == 1) {
        delete m_enemy;
        m_enemy = nullptr;
    }
}

void CMgBcBoatMan::DeleteBoats() {
    DeleteBoat(0);
    DeleteBoat(1);
}

// Drops the boat pointers without deleting the boats, so run DeleteBoats first if they are still
// owned here. The route points stay in memory, but a count of 0 makes the table empty. The gauges
// and the escape flag are left alone.
void CMgBcBoatMan::Clear() {
    m_player = nullptr;
    m_enemy = nullptr;
    m_models[0] = m_models[1] = BcBoatModelBinding{};
    m_route.count = 0;
}

bool CMgBcBoatMan::LoadRoute(void* records, int32_t count) {
    if (records == nullptr) return false;
    // Tested before the swap, so a refused buffer keeps its byte order.
    if (count < 0 || count > kBcRouteCapacity) return false;
    auto* words = static_cast<uint32_t*>(records);
    // Each point is 12 words, so 3 points swap 36 words. Floats and integers are treated alike,
    // which holds only while the record consists of 4-byte fields. As the caller's buffer itself
    // is changed, loading the same buffer a second time would swap it back and fill the route with
    // garbage.
    for (int32_t i = 0; i < count * 12; ++i) words[i] = mgbc_referee::Swap32(words[i]);
    std::memcpy(m_route.points, records, size_t(count) * sizeof(BcRoutePoint));
    m_route.count = count;
    return true;
}

// Looks the hulls up in the stage's current area, so the stage has to be there first; without it
// the earlier bindings stay. Both boats share one wake mesh.
void CMgBcBoatMan::BindModels() {
    auto* stage = dynamic_cast<CActionStage*>(GetActionById(mgbc_referee::kStageActionId));
    if (stage == nullptr) return;
    stage::CStageArea* area = stage->streaming.currentArea;
    IStagePartMesh* wake = FindStageMeshById(stage, kBcWakeMesh, area);
    const uint16_t meshes[2] = {kBcPlayerBoatMesh, kBcEnemyBoatMesh};
    for (int32_t i = 0; i < 2; ++i) {
        IStagePartMesh* hull = FindStageMeshById(stage, meshes[i], area);
        m_models[i] = BcBoatModelBinding{hull, wake, mgbc_referee::HullNode(hull, "handle"),
                                         mgbc_referee::HullNode(hull, "engine")};
    }
}

// An absent boat counts as ready. Both boats are asked even when the first says no, because the
// player's IsReady also does the preparation of its rider; an early return could delay such work
// in the second boat.
bool CMgBcBoatMan::IsReady() {
    bool ready = true;
    if (m_player != nullptr && !m_player->IsReady()) ready = false;
    if (m_enemy != nullptr && !m_enemy->IsReady()) ready = false;
    return ready;
}

// Reads point 0 without looking at the count, so a route must be loaded. Both boats get the
// point's heading and a height 0.1 below the sea level passed in.
void CMgBcBoatMan::PlaceAtStart(float seaLevel) {
    const BcRoutePoint& p0 = m_route.points[0];
    float base[4];
    std::memcpy(base, p0.position, sizeof base);
    base[1] = seaLevel - 0.1f;
    const auto place = [&](CMgBcBoatBase* boat, float back) {
        if (boat == nullptr) return;
        float at[4];
        for (int c = 0; c < 4; ++c) at[c] = base[c] + back * p0.direction[c];
        boat->SetPose(at, p0.heading);
    };
    // The offsets run backwards along the route direction. With a direction of (0, 0, 1) the
    // player starts at z - 50 and the CPU boat at z - 30, so the CPU leads by 20 units.
    place(m_player, -50.0f);
    place(m_enemy, -30.0f);
}

void CMgBcBoatMan::StartRace() {
    if (m_player != nullptr) m_player->StartRace();
    if (m_enemy != nullptr) m_enemy->StartRace();
    if (m_distance != nullptr) m_distance->Show();
    if (CSEObj* item = mgbc_referee::HudItem()) {
        item->m_flags &= ~kCseHeld;
        item->SetHidden(0);
        item->SetAnim(0, kCseAnimRawIndex);
        item->m_flags &= ~kCseRunPaused;
    }
}

void CMgBcBoatMan::Update(CSIXAXISListener* listener, CMgBcBlockMan* blocks) {
    // Runs even without a listener, since HandleInput also stores the acceleration and turn for
    // the frame. Bit 1 of the result is an attack request.
    const int32_t playerRequest = m_player != nullptr ? m_player->HandleInput(listener) : 0;
    int32_t enemyRequest = 0;
    if (m_enemy != nullptr) {
        if (m_player != nullptr) {
            float d2 = 0.0f;
            for (int c = 0; c < 3; ++c) {
                const float d = m_player->m_position[c] - m_enemy->m_position[c];
                d2 += d * d;
            }
            // The CPU's speed falls linearly with the distance, from its maximum at 0 to its
            // minimum at 80 units (6400 squared) and beyond. With limits 0.2 and 0.6 and the boats
            // 40 apart it is 0.2 + 0.5 * 0.4 = 0.4. Past 80 the factor would turn negative, hence
            // the separate case.
            const float minimum = m_enemy->m_minSpeed, maximum = m_enemy->m_maxSpeed;
            m_enemy->m_speed = d2 > 6400.0f ? minimum : minimum + (1.0f - std::sqrt(d2) / 80.0f) * (maximum - minimum);
        }
        // The bool becomes 0 or 1, the same bit that EnemyAttack tests.
        enemyRequest = m_enemy->TickFireTimer();
    }
    if (m_player != nullptr) m_player->Update(&m_route);
    if (m_enemy != nullptr) m_enemy->Update(&m_route);
    ResolveContacts(blocks);
    if (m_player != nullptr) m_player->Step();
    if (m_enemy != nullptr) m_enemy->Step();
    // PlayerAttack and EnemyAttack use both boats without testing them, so this condition is their
    // precondition. Without a listener the boats still move and collide but exchange no blows.
    if (listener != nullptr && m_player != nullptr && m_enemy != nullptr) {
        PlayerAttack(playerRequest);
        EnemyAttack(enemyRequest);
    }
    GaugeStep();
}

void CMgBcBoatMan::ResolveContacts(CMgBcBlockMan* blocks) {
    // With either boat absent the obstacle test further down is skipped as well.
    if (m_player == nullptr || m_enemy == nullptr) return;
    float v[4];
    for (int c = 0; c < 4; ++c) v[c] = m_player->m_position[c] - m_enemy->m_position[c];
    const float len2 = mgbc_referee::Dot3(v, v);
    // The push runs along the water: two boats with no horizontal line between them (the same point, or one
    // right above the other) have nothing to be pushed along and are left.
    const float horizontal2 = v[0] * v[0] + v[2] * v[2];
    if (len2 < kBcRamDistance * kBcRamDistance && horizontal2 > 0.0f) {
        const float len = std::sqrt(len2);
        // Puts the player 4 units from the CPU boat along the line between them and at the CPU
        // boat's height. If the player is 2 units behind, v is (0, 0, -2), w becomes (0, 0, -4)
        // and the impulse (0, 0, -0.4). The horizontal test above also guarantees that len is not
        // 0.
        float w[4] = {4.0f * v[0] / len, 0.0f, 4.0f * v[2] / len, 4.0f * v[3] / len};
        for (int c = 0; c < 4; ++c) m_player->m_position[c] = m_enemy->m_position[c] + w[c];
        const float push[4] = {0.1f * w[0], 0.1f * w[1], 0.1f * w[2], 0.1f * w[3]};
        m_player->AddImpulse(push, 15);
        const float wl = std::sqrt(mgbc_referee::Dot3(w, w));
        float back[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        if (wl > 0.0f)
            for (int c = 0; c < 4; ++c) back[c] = -2.0f * w[c] / wl;
        m_enemy->OnRammed(m_player->IsBoosting(), back);
        if (m_distance != nullptr) m_distance->FlashEnemyIcon();
        mgbc_referee::PlayHudAnim(2);
    }

    ct::hit_result hit{};
    ct::sphere probe{};
    // The sphere is handled as four floats, the centre and then the radius at index 3, so only
    // three floats of the position are copied. The position is the one after a possible ram, so a
    // boat pushed into an obstacle is caught in the same frame.
    std::memcpy(&probe.centre, m_player->m_position, sizeof(float) * 3);
    float* centre = reinterpret_cast<float*>(&probe.centre);
    centre[3] = mgbc_referee::kObstacleProbeRadius;
    if (ct::sphere_overlap(&hit, probe, 1) == 0) return;
    BcHitReaction reaction{};
    if (blocks != nullptr)
        blocks->HitTest(&reaction, hit.handle, reinterpret_cast<const float*>(&hit.point), m_player->m_speed);
    // A soft hit lets the boat pass on from where it is; otherwise it is set to the corrected
    // place. Index 1 is left out so that the collision cannot change the boat's height.
    if ((reaction.flags & kBcHitSoft) == 0) {
        const auto* corrected = reinterpret_cast<const float*>(&hit.position);
        m_player->m_position[0] = corrected[0];
        m_player->m_position[2] = corrected[2];
        m_player->m_position[3] = corrected[3];
    }
    const auto* normal = reinterpret_cast<const float*>(&hit.normal);
    // The faster the boat, the harder it is thrown back: a factor of 0.5 at speed 0.4 gives a push
    // of 0.2 along the contact normal.
    const float k = reaction.pushFactor * m_player->m_speed;
    const float push[4] = {normal[0] * k, normal[1] * k, normal[2] * k, 0.0f};
    m_player->AddImpulse(push, reaction.frames);
    if ((reaction.flags & kBcHitDamage) != 0) {
        m_player->OnObstacleDamage();
        m_player->m_hp = BcClampHp(m_player->m_hp + reaction.damage, m_player->m_maxHp);
        m_enemy->OnPlayerHitObstacle();
        if (m_distance != nullptr) m_distance->FlashPlayerIcon();
    }
}

void CMgBcBoatMan::PlayerAttack(int32_t request) {
    float v[4];
    for (int c = 0; c < 4; ++c) v[c] = m_enemy->m_position[c] - m_player->m_position[c];
    // The aim is dropped first and taken up again only once range and facing pass, so a failed
    // test leaves it off.
    m_player->SetAim(0, 0);
    if (mgbc_referee::Dot3(v, v) < m_player->m_attackRangeSquared) {
        // Direction is judged on the water plane, though the range test above uses the full
        // distance. If one boat is right above the other, u stays zero, the dot product is 0 and
        // the target does not count as ahead.
        float u[3] = {v[0], 0.0f, v[2]};
        const float n = std::sqrt(u[0] * u[0] + u[2] * u[2]);
        if (n > 0.0f) {
            u[0] /= n;
            u[2] /= n;
        }
        float f[4];
        m_player->GetForward(f);
        const float c = mgbc_referee::Dot3(f, u);
        if (c > 0.0f) {
            // TakeHit is called only on a request, and its result decides whether hit points are
            // lost. The player's damage is stored negated, so adding it takes points away.
            if ((request & 1) != 0 && m_enemy->TakeHit()) {
                m_enemy->m_hp = BcClampHp(m_enemy->m_hp + m_player->m_attackDamage, m_enemy->m_maxHp);
                mgbc_referee::PlayHudAnim(2);
            }
            int32_t side = 0;
            if (c < mgbc_referee::kCos45) {
                // y of u x f
                const float y = u[2] * f[0] - u[0] * f[2];
                // Side 0 is within 45 degrees of the bow. With the bow at (0, 0, 1) and the target
                // at (0.8, 0, 0.6), c is 0.6 and y is -0.8, giving side 1; the mirrored target at
                // x = -0.8 gives side 2.
                side = y < 0.0f ? 1 : 2;
            }
            m_player->SetAim(1, side);
        }
    }
    // IsAiming goes by the rider's current motion, not by the aim just set, so the sight follows
    // what the rider is seen doing.
    m_enemy->ShowSight(m_player->IsAiming());
}

void CMgBcBoatMan::EnemyAttack(int32_t request) {
    float v[4];
    for (int c = 0; c < 4; ++c) v[c] = m_player->m_position[c] - m_enemy->m_position[c];
    m_enemy->SetAim(0, 0);
    if (mgbc_referee::Dot3(v, v) >= m_enemy->m_attackRangeSquared) return;
    float u[3] = {v[0], 0.0f, v[2]};
    const float n = std::sqrt(u[0] * u[0] + u[2] * u[2]);
    if (n > 0.0f) {
        u[0] /= n;
        u[2] /= n;
    }
    float f[4];
    m_enemy->GetForward(f);
    // The CPU strikes backwards: with its bow at (0, 0, 1) and the player straight behind, the
    // product is -1 and passes. A player beside or ahead ends the attempt, and this frame's
    // request is lost.
    if (mgbc_referee::Dot3(f, u) >= 0.0f) return;
    if ((request & 1) != 0 && m_player->TakeHit())
        m_player->m_hp = BcClampHp(m_player->m_hp + m_enemy->m_attackDamage, m_player->m_maxHp);
    m_enemy->SetAim(1, 0);
}

void CMgBcBoatMan::GaugeStep() {
    if (CSEObj* item = mgbc_referee::HudItem()) {
        float at7[2] = {}, at8[2] = {};
        CSENodeState state7{};
        // The outputs are attached before Evaluate and read only after it; keep that order.
        item->AttachNodePosition(7, at7, 1);
        item->AttachNodePosition(8, at8, 1);
        item->AttachNodeState(7, &state7, 1);
        item->Evaluate();
        // Node 7's alpha serves both bars, so they fade together: an alpha of 51 gives an opacity
        // of 0.2.
        const float opacity = float(state7.alpha) / 255.0f;
        const auto set = [&](CChaseGauge* g, const CMgBcBoatBase* boat, const float* at) {
            if (g == nullptr || boat == nullptr) return;
            g->m_x = at[0];
            g->m_y = at[1];
            g->m_alpha = opacity;
            // The fill is a fraction of full health: 30 of 120 hit points show as 0.25.
            g->m_width = 200.0f;
            // A boat without maximum hit points shows an empty bar.
            g->SetValue(boat->m_maxHp != 0 ? float(boat->m_hp) / float(boat->m_maxHp) : 0.0f, 1.0f);
            g->m_priority = 0x7000;
            g->Tick();
        };
        set(m_hpGauges[0], m_player, at7);
        set(m_hpGauges[1], m_enemy, at8);
    }
    if (m_distance != nullptr && m_player != nullptr && m_enemy != nullptr) {
        float d2 = 0.0f;
        for (int c = 0; c < 3; ++c) {
            const float d = m_player->m_position[c] - m_enemy->m_position[c];
            d2 += d * d;
        }
        // 50 units apart give 0.5. The gauge gets the value capped at 1, while the escape test
        // uses the uncapped one.
        const float r = std::sqrt(d2) / kBcEscapeDistance;
        m_distance->SetDistance(std::fmin(r, 1.0f));
        // Nothing in this class lowers the flag again, so an escape stands even if the player
        // closes in afterwards.
        if (r >= 1.0f) m_flags |= kBcBoatManEscaped;
    }
}

// After a loss the player's boat moves on without input or route, slowing down because OnRaceEnd
// made it coast. The CPU boat is not advanced, and no contacts or attacks are worked out.
void CMgBcBoatMan::UpdateLost() {
    if (m_player != nullptr) {
        m_player->HandleInput(nullptr);
        m_player->Update(nullptr);
        m_player->Step();
    }
    GaugeStep();
}

// After a win neither boat is advanced; just the gauges are kept up to date.
void CMgBcBoatMan::UpdateWon() { GaugeStep(); }

void CMgBcBoatMan::EndRace(bool won) {
    if (m_player != nullptr) m_player->OnRaceEnd(won);
    if (m_enemy != nullptr) m_enemy->OnRaceEnd(won);
    if (m_distance != nullptr) m_distance->Hide();
    if (CSEObj* item = mgbc_referee::HudItem()) item->SetAnim(4, kCseAnimRawIndex);
}

void CMgBcBoatMan::StopEngineSounds() {
    if (m_player != nullptr) m_player->StopEngineSounds();
    if (m_enemy != nullptr) m_enemy->StopEngineSounds();
}
void CMgBcBoatMan::StartEngineSounds() {
    if (m_player != nullptr) m_player->StartEngineSounds();
    if (m_enemy != nullptr) m_enemy->StartEngineSounds();
}
void CMgBcBoatMan::PauseSounds(bool paused) {
    if (m_player != nullptr) m_player->PauseSounds(paused);
    if (m_enemy != nullptr) m_enemy->PauseSounds(paused);
}
void CMgBcBoatMan::UpdateRiders() {
    if (m_player != nullptr) m_player->UpdateRider();
    if (m_enemy != nullptr) m_enemy->UpdateRider();
}
void CMgBcBoatMan::UpdatePlayerRider() {
    if (m_player != nullptr) m_player->UpdateRider();
}
// Hands the request bits to the caller; no attack is carried out here.
int32_t CMgBcBoatMan::HandlePlayerInput(CSIXAXISListener* listener) {
    return m_player != nullptr ? m_player->HandleInput(listener) : 0;
}

void CMgBcBoatMan::UpdateVisibility(bool playerOn, bool enemyOn) {
    if (m_player != nullptr) m_player->UpdateVisibility(&m_models[0], playerOn);
    if (m_enemy != nullptr) m_enemy->UpdateVisibility(&m_models[1], enemyOn);
}

// Generates one forwarding method for each draw pass, so that the passes cannot drift apart: the
// player's boat first, with model binding 0, then the CPU's with binding 1.
#define MGBC_FORWARD_DRAW(name)                                  \
    void CMgBcBoatMan::name() {                                  \
        if (m_player != nullptr) m_player->name(&m_models[0]);   \
        if (m_enemy != nullptr) m_enemy->name(&m_models[1]);     \
    }
MGBC_FORWARD_DRAW(DrawShadowLayer0)
MGBC_FORWARD_DRAW(DrawShadowLayer1)
MGBC_FORWARD_DRAW(DrawShadowBrightness)
MGBC_FORWARD_DRAW(DrawOpaque)
MGBC_FORWARD_DRAW(DrawSorted)
#undef MGBC_FORWARD_DRAW

void CMgBcBoatMan::Draw2D() {
    // An open overlay window suppresses the bars, the names and the caption alike.
    const bool windowUp = g_pActionManager != nullptr && g_pActionManager->HasOverlayWindow();
    if (!windowUp) {
        for (CChaseGauge* g : m_hpGauges)
            if (g != nullptr) g->Draw();
        if (CSEObj* item = mgbc_referee::HudItem(); item != nullptr && g_pFont != nullptr) {
            mgbc_referee::PrintRiderName(item, mgbc_referee::kPlayerNameNode, MinegawaFullNameText);
            mgbc_referee::PrintRiderName(item, mgbc_referee::kEnemyNameNode,
                                         GetStringTableFileText(mgbc_referee::kEnemyNameTable, mgbc_referee::kEnemyNameString));
        }
    }
    const int32_t language = GetLanguageIndex();
    // The text caption below is drawn for language indices 1 and 2 only.
    if (windowUp || (language != 1 && language != 2) || g_pFont == nullptr) return;
    auto* manager = dynamic_cast<CActionMgBcMan*>(GetActionById(kActionIdMgBcMan));
    CCSEObjAll* caption = manager != nullptr ? manager->GetLayout(1) : nullptr;
    const CSEObj* picture = caption != nullptr ? caption->GetObj(11) : nullptr;
    // The text lives exactly as long as its picture: it needs the picture to be playing and not
    // yet at its end.
    if (picture == nullptr || (picture->m_flags & kCsePlaying) == 0 || (picture->m_flags & kCseAtEnd) != 0) return;
    CFont* font = g_pFont;
    // The font is shared and the rider names have just changed it, so its state is reset before
    // the caption's own settings.
    font->ResetDrawState();
    font->m_x = 640;
    font->m_y = 666;
    font->m_position3 = 34.0f;
    font->m_z = 0.0f;
    font->SetSize(32);
    font->m_style = kFontStyleEdge;
    const bool alt = CScenarioState::TestNamedFlag(kBcAltCourseFlag, 1) != 0;
    const char* text = FindCaptionText(0, alt ? "2d_mn_ch_dlc_sissou_4_ch" : "2d_mn_ch_321_ch");
    if (text == nullptr) return;
    char copy[260];
    std::snprintf(copy, sizeof copy, "%s", text);
    char lookup[256];
    // The table is searched with a Shift-JIS key. Valid UTF-8 is converted, and a failed
    // conversion leaves an empty key; other bytes are taken as already encoded and cut to 255
    // characters plus the terminator.
    if (IsValidUtf8(copy)) {
        if (vqd::utf8_to_sjis(lookup, int(sizeof lookup), copy) < 0) lookup[0] = '\0';
    } else {
        std::snprintf(lookup, sizeof lookup, "%.*s", int(sizeof lookup) - 1, copy);
    }
    const char* shown = FindStrTbl4Text(19, lookup, 0);
    if (alt) {
        // The stored value counts from 0, so a record of 2 is shown as 3.
        font->Printf("%s %d", shown, GetChapterRecordValue() + 1);
    } else {
        font->Printf("%s", shown);
    }
}

// Returns 0 without a boat, so a caller cannot tell a missing boat from one without hit points.
int32_t CMgBcBoatMan::GetPlayerHp() const { return m_player != nullptr ? m_player->m_hp : 0; }
int32_t CMgBcBoatMan::GetEnemyHp() const { return m_enemy != nullptr ? m_enemy->m_hp : 0; }
// Writes four floats, all 0 without a boat; the caller's array must hold four.
void CMgBcBoatMan::GetPlayerPosition(float* out) const {
    for (int c = 0; c < 4; ++c) out[c] = m_player != nullptr ? m_player->m_position[c] : 0.0f;
}
void CMgBcBoatMan::GetEnemyPosition(float* out) const {
    for (int c = 0; c < 4; ++c) out[c] = m_enemy != nullptr ? m_enemy->m_position[c] : 0.0f;
}
int32_t CMgBcBoatMan::GetPlayerHeading() const { return m_player != nullptr ? m_player->m_heading : 0; }
int32_t CMgBcBoatMan::GetEnemyHeading() const { return m_enemy != nullptr ? m_enemy->m_heading : 0; }
bool CMgBcBoatMan::IsPlayerBoosting() const { return m_player != nullptr && m_player->IsBoosting(); }
