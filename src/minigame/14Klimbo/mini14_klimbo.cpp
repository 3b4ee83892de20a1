/*
 * Runs the crane game inside the action's frame passes. The constructor enters the organizer into
 * the loading queue before sending its first command, because the organizer adds further entries
 * through that queue. PostUpdate steps the queue ahead of the organizer's own frame, and drawing
 * goes straight to the organizer with the current camera pass.
 */
#include "src/minigame/14Klimbo/mini14_klimbo.h"

#include "src/minigame/14Klimbo/loading_queue.h"
#include "src/minigame/14Klimbo/organizer.h"
#include "src/scene/draw_node.h"
#include "src/scene/scene_pass.h"

namespace {
constexpr float kCraneDrawDepth = -10000.0f;
}  // namespace

CActionMini14Klimbo::CActionMini14Klimbo(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionMinigame(id, priority, heapCategory, parentId) {
    queue = new mg_ufo::loading_queue();
    organizer = new mg_ufo::organizer(this);
    queue->Enqueue(organizer);
    organizer->Dispatch(1);
}

CActionMini14Klimbo::~CActionMini14Klimbo() {
    // The organizer gets its teardown command while the queue still exists. The queue does not own
    // its entries, so both are deleted here.
    if (organizer != nullptr) organizer->Dispatch(2);
    delete organizer;
    organizer = nullptr;
    delete queue;
    queue = nullptr;
}

void CActionMini14Klimbo::Update() {
    if (organizer != nullptr) organizer->Dispatch(5);
}

void CActionMini14Klimbo::PostUpdate() {
    if (queue != nullptr) queue->Step();
    if (organizer != nullptr) organizer->Dispatch(3);
}

// Only the organizer draws: the booth's children draw from its pass, not through the tree.
void CActionMini14Klimbo::Draw() {
    if (organizer != nullptr) organizer->OnDraw(SceneCameras.currentPass);
}

void CActionMini14Klimbo::CreateDrawNode() {
    auto* node = new CDrawBase(this, nullptr, kCranePassMask, 1);
    node->m_cameraDepth[0] = kCraneDrawDepth;
}

// One entry that never reports done keeps the queue filled and this false.
bool CActionMini14Klimbo::IsReady() { return queue != nullptr && queue->IsEmpty(); }

int32_t CActionMini14Klimbo::IsGameActive() const {
    return organizer != nullptr && organizer->phase >= mg_ufo::kPhaseEntering && organizer->phase <= mg_ufo::kPhaseWin ? 1 : 0;
}

void CActionMini14Klimbo::HideHud() {
    m_hudHidden = 1;
    if (organizer != nullptr)
        for (mg_ufo::ufo2d_element* e : organizer->hudElements)
            if (e != nullptr) e->SetHidden(1);
}

void CActionMini14Klimbo::ShowHud() {
    m_hudHidden = 0;
    if (organizer != nullptr)
        for (mg_ufo::ufo2d_element* e : organizer->hudElements)
            if (e != nullptr) e->SetHidden(0);
}
