/*
 * Walks the owner once to a point in front of its target and then queues a closing motion if the
 * owner has it. StartWallReturn, or BeginFromData with an entity id, sets the target; the first
 * Update works out the goal and starts a walk as a child chip. Later updates only watch the result
 * that child reports in m_walk, until it ends or the frame limit runs out. The target has to be
 * set before the first Update, which otherwise ends the chip at once.
 */
#include "src/wanderer/wall_return_chip.h"

#include "engine/base/angle.h"
#include "src/human.h"
#include "src/wanderer/react_body.h"
#include "src/wanderer/react_common.h"
#include "src/entity/entity_registry.h"
#include "src/wanderer/walk_point.h"
#include "src/wanderer/chip_sight.h"

namespace {
namespace wall_return {
EntityVec4 PositionOf(Entity* e) {
    EntityVec4 p{};
    if (e != nullptr) e->GetPosition(&p);
    return p;
}
}  // namespace wall_return
}  // namespace

// With heading 0, the owner at the origin and the target at (1, 0, 0), the open goal is (0.1, 0,
// 2.5) and the blocked one (1, 0, 2.5).
EntityVec4 WallReturnGoal(const EntityVec4& o, const EntityVec4& p, int32_t heading, bool blocked) {
    const float fx = kWallReturnAhead * vqd::angle16_sin(heading), fz = kWallReturnAhead * vqd::angle16_cos(heading);
    EntityVec4 g = o;
    if (blocked) {
        g.x = p.x + fx;
        g.y = p.y;
        g.z = p.z + fz;
    } else {
        g.x = o.x + fx + 0.1f * (p.x - o.x);
        g.y = o.y + 0.1f * (p.y - o.y);
        g.z = o.z + fz + 0.1f * (p.z - o.z);
    }
    return g;
}

AIChip* CreateAIChipWallReturn() {
    auto* chip = CreateAIChipOfKind<AIChip_WallReturn>(kAIChipKindWallReturn);
    if (chip == nullptr) return nullptr;
    chip->m_flags = kAIChipStateBegin;
    chip->m_walk = AIChipHandle{};  // no child, status 8
    chip->m_endResult = -1;
    return chip;
}

AIChip_WallReturn::~AIChip_WallReturn() { ForgetChild(); }

void AIChip_WallReturn::ForgetChild() {
    // The link is cleared only in a child that still reports to m_walk; one tied to another handle
    // keeps its own. A second call finds a null chip, so the destructor after Exit changes nothing
    // more.
    if (m_walk.chip != nullptr && m_walk.chip->m_handle == &m_walk) m_walk.chip->m_handle = nullptr;
    m_walk.chip = nullptr;
}

void AIChip_WallReturn::Exit() { ForgetChild(); }

void AIChip_WallReturn::BeginFromData(const char* hexId) {
    const uint32_t id = hexId != nullptr ? ParseHexId(hexId) : 0;
    // A null string, an id of 0 or a missing entity manager leaves the target null, which the
    // first Update answers with kAIChipDone.
    Begin(id != 0 && g_pEntityManager != nullptr ? g_pEntityManager->FindById(id) : nullptr);
}

void AIChip_WallReturn::SetTarget(Entity* entity) {
    m_wall.reset(entity);
    m_frames = 0;
}

int32_t AIChip_WallReturn::Update() {
    ReactBody& body = GetReactBody();
    const uint32_t step = State();
    if (step == kAIChipStateBegin) {
        Entity* target = m_wall.get();
        if (m_owner == nullptr || target == nullptr) return kAIChipDone;  // nothing to step away from
        const EntityVec4 o = wall_return::PositionOf(m_owner), p = wall_return::PositionOf(target);
        const int32_t heading = target != nullptr ? target->GetAngle() : 0;
        // The ray tests the open goal first, lifted by 0.2 at both ends; m_goal itself is computed
        // again from the unlifted positions.
        EntityVec4 from = o, to = WallReturnGoal(o, p, heading, false);
        from.y += 0.2f;
        to.y += 0.2f;
        m_goal = WallReturnGoal(o, p, heading, body.RayHits(from, to, 1));
        if (auto* walk = static_cast<AIChip_AimAtPos*>(CreateAIChipAimAtPos())) {
            AimParams params = AimParamsTo(m_goal);
            params.arrivalRadius = 0.1f;
            params.sightDistance = 10.0f;
            params.pathGroup = 0x07000000;
            params.speed = 1.2f;
            params.walkValueA = 0;
            params.walkValueB = 0;
            params.keepFullSpeed = 0;
            params.shortcuts = 1;
            // The step back slows down on its way in and stops the owner's motion when it ends.
            walk->BeginDefault(params, nullptr);
            ReactStartChild(walk, &m_walk);
        }
    } else if (step != kWallReturnWaitState) {
        return kAIChipRunning;
    }
    // The first update counts too, so a walk still pending after 90 updates is given up on the
    // 91st, which falls through to the ending below.
    if (m_walk.result <= kAIChipDelayed && m_frames < kWallReturnMaxFrames) {
        ++m_frames;
        SetState(kWallReturnWaitState);
        return kAIChipRunning;
    }
    m_endResult = m_owner != nullptr && body.HasMotion(m_owner, kWallReturnEndMotion)
                      ? body.QueueMotion(m_owner, kWallReturnEndMotion, false)
                      : -1;
    return kAIChipDone;
}

bool StartWallReturn(Human* player, Entity* partner) {
    if (player == nullptr || partner == nullptr) return false;
    AIChipRunner::SetCurrentOwner(player);
    auto* chip = static_cast<AIChip_WallReturn*>(CreateAIChipWallReturn());
    if (chip == nullptr) return false;
    chip->SetTarget(partner);
    player->StartAIChip(chip);
    return true;
}
