// The cut-scene's resource list and player tree: building both from the scene data, binding resource
// descriptions, loading and committing resource packs section by section, and the walks over the tree.
#include <cstdio>
#include <cstring>
#include <new>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/gs/matrix_stack_heap.h"
#include "engine/system/debug_output.h"
#include "src/action/action_event.h"
#include "src/action/action_event_draw.h"
#include "src/action/action_manager.h"
#include "src/auth_play_tracks.h"
#include "src/auth_res_base.h"
#include "src/effect/cutscene_switches.h"
#include "src/file/file_archive.h"
#include "src/file/file_auth.h"
#include "src/human_preload.h"

namespace {
namespace event_tree {

constexpr int32_t kStageActionId = 7;

// Gives null when memory runs out. The list keeps such null entries, so loops over resources must
// test for them.
template <class T, class... A>
CAuthResBase* MakeResource(A... args) {
    return new (std::nothrow) T(args...);
}

CAuthResBase* CreateResource(uint32_t kind, int32_t motionHeap) {
    switch (kind) {
        case kAuthResCameraMotion: return MakeResource<CAuthResCmt>();
        case kAuthResModel: return MakeResource<CAuthResGmd>();
        case kAuthResMotion: return MakeResource<CAuthResGmt>(motionHeap);
        case kAuthResChara: return MakeResource<CAuthResChara>();
        // An unknown kind still gets a plain resource, so that its id can be found and its list
        // position is filled.
        default: return MakeResource<CAuthResBase>();
    }
}

// Each player before its children, siblings in order; the tree is at most as deep as the loader let the
// node lists nest.
template <typename Fn>
void ForEachPlayer(CAuthPlayBase* first, Fn&& fn) {
    for (CAuthPlayBase* p = first; p != nullptr; p = p->nextSibling) {
        fn(p);
        ForEachPlayer(p->firstChild, fn);
    }
}

// The update walk: a copy of the top pushed around each player and its children.
uint32_t UpdateChain(CAuthPlayBase* first, float time, vqd::cmm_matrix_stack* stack) {
    // The matrix that a player's Update leaves on top is what its children see, and the pop
    // removes it before the next sibling. Results are combined with OR, so a bit set by one player
    // reaches Play.
    uint32_t result = 0;
    for (CAuthPlayBase* p = first; p != nullptr; p = p->nextSibling) {
        const bool pushed = stack != nullptr && stack->push();
        result |= p->Update(time);
        result |= UpdateChain(p->firstChild, time, stack);
        if (pushed) stack->pop();
    }
    return result;
}

}  // namespace event_tree
}  // namespace

void CActionEvent::BuildResourceList() {
    if (sceneData == nullptr) return;
    const uint8_t* entries = AuthFollow(sceneData, kAuthRootResources);
    const uint32_t count = entries != nullptr ? AuthWord(sceneData, kAuthRootResourceCount) : 0;
    if (count == 0) return;
    resources = static_cast<CAuthResBase**>(vqd::heap_alloc_any_thread(sizeof(CAuthResBase*) * count));
    if (resources == nullptr) return;
    // Set only after the array exists, so a failed allocation leaves the count untouched and the
    // loops do not run over a null array.
    resourceCount = count;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* entry = entries + i * kAuthResourceEntryBytes;
        CAuthResBase* r = event_tree::CreateResource(AuthWord(entry, 0), motionHeap);
        if (r != nullptr) r->SetId(entry + 4);
        resources[i] = r;
    }
}

// A linear search in list order; when ids repeat, the first entry wins.
CAuthResBase* CActionEvent::FindResource(const uint8_t* id16) const {
    if (id16 == nullptr) return nullptr;
    for (uint32_t i = 0; i < resourceCount; ++i)
        if (resources[i] != nullptr && resources[i]->MatchesId(id16)) return resources[i];
    return nullptr;
}

CAuthPlayBase* CActionEvent::BuildPlayerTree(const uint8_t* firstNode, CAuthPlayBase* parent, uint32_t depth) {
    // The loader refused files nested deeper than this; the guard keeps the build bounded all the same.
    if (depth > kAuthNodeDepthLimit) return nullptr;
    CAuthPlayBase* first = nullptr;
    CAuthPlayBase* last = nullptr;
    for (const uint8_t* n = firstNode; n != nullptr; n = AuthFollow(n, kAuthNodeNext)) {
        CAuthPlayBase* player = CreateAuthPlayer(AuthWord(n, kAuthNodeKindField));
        // A node whose kind has no player is left out together with its children, while its
        // siblings are still built.
        if (player == nullptr) continue;
        player->node = n;
        // Both sorted draw nodes share this one visible node, which decides for them, and all
        // three point back to the player. They are in place before Setup runs, and Setup runs
        // before the children are built, so a child is given a parent that is already set up.
        auto* visible = new CAuthVisibleSort(this);
        visible->player = player;
        player->visible = visible;
        auto* sort = new CAuthDrawSort(this, visible);
        sort->player = player;
        player->sortDraw = sort;
        auto* luminance = new CAuthDrawSortLuminanceMap(this, visible);
        luminance->player = player;
        player->sortLuminanceDraw = luminance;
        player->Setup(n, parent);
        player->firstChild = BuildPlayerTree(AuthFollow(n, kAuthNodeFirstChild), player, depth + 1);
        if (last != nullptr) {
            last->nextSibling = player;
        } else {
            first = player;
        }
        last = player;
    }
    return first;
}

void CActionEvent::DestroyPlayerTree(CAuthPlayBase* first) {
    CAuthPlayBase* p = first;
    while (p != nullptr) {
        // The draw nodes go before the visible node they hang on.
        delete p->sortDraw;
        delete p->sortLuminanceDraw;
        delete p->visible;
        p->sortDraw = nullptr;
        p->sortLuminanceDraw = nullptr;
        p->visible = nullptr;
        // Children go before their parent is released, and the sibling link is read before the
        // delete, since it lies in the deleted object.
        DestroyPlayerTree(p->firstChild);
        p->firstChild = nullptr;
        CAuthPlayBase* next = p->nextSibling;
        p->Release();
        delete p;
        p = next;
    }
}

void CActionEvent::BindDescriptions() {
    // Cleared ahead of the early returns, so the preload from the section before is dropped even
    // when the new one has no descriptions.
    if (characterPreload != nullptr) characterPreload->Clear();
    if (resourceData == nullptr) return;
    const uint8_t* descriptions = AuthFollow(resourceData, kAuthResRecords);
    if (descriptions == nullptr) return;
    const uint32_t count = AuthWord(resourceData, kAuthResCount);
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* d = descriptions + i * kAuthDescriptionBytes;
        // A description whose id matches no listed resource is skipped. Setup also gets the start
        // of the table, not just its own record.
        if (CAuthResBase* r = FindResource(d + kAuthDescriptionId)) r->Setup(d, descriptions);
    }
}

int32_t CActionEvent::StepResources() {
    // Polling and testing are separate loops, so that one slow resource does not keep the others
    // from being polled, and a resource that finishes in this call already counts.
    for (uint32_t i = 0; i < resourceCount; ++i)
        if (resources[i] != nullptr && resources[i]->IsLoaded() == 0) resources[i]->Poll();
    for (uint32_t i = 0; i < resourceCount; ++i)
        if (resources[i] != nullptr && resources[i]->IsLoaded() == 0) return 0;
    return 1;
}

void CActionEvent::FinishResources() {
    for (uint32_t i = 0; i < resourceCount; ++i)
        if (resources[i] != nullptr) resources[i]->Commit();
}

// resourceData points into what the loader holds, so it is cleared first; the loader then goes
// before the pack whose folder it was read from.
void CActionEvent::ReleaseResourcePack() {
    resourceData = nullptr;
    delete resourceLoader;
    resourceLoader = nullptr;
    delete resourcePack;
    resourcePack = nullptr;
}

void CActionEvent::LoadSection(int32_t n) {
    int32_t pack = n;
    // Called once per playing frame, usually with the same n, and each call carries the load as
    // far as it can go without waiting. Another n drops the load in progress and starts over from
    // state 0.
    if (n != loadingSection) {
        sectionState = 0;
        ReleaseResourcePack();
        loadingSection = n;
    }
    // Past either end there is nothing to load, so the section counts as ready at once and
    // CommitSection can bind it. A looping scene loads pack 0 instead, while loadingSection keeps
    // the number asked for.
    const bool outside = n < 0 || (sceneData != nullptr && uint32_t(n) >= SectionCount());
    if (outside) {
        if ((startFlags & kEventStartLoop) == 0) {
            sectionState = kEventSectionIdle;
            return;
        }
        pack = 0;
    }
    if (sectionState == 0) {
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, "_res_%03d.par", pack);
        RequestScenePack(&resourcePack, suffix);
        sectionState = 1;
    }
    if (sectionState == 1) {
        // A null pack does not wait here; the load goes on to mounting and reading.
        if (resourcePack != nullptr && !resourcePack->IsLoaded()) return;
        MountFolder(resourceFolder, resourcePack);
        sectionState = 2;
    }
    if (sectionState == 2) {
        char path[kEventNameCapacity];
        MakeResourcePath(path, "Resource.bin");
        vqd::heap_push_category(vqd::eHEAP_CATEGORY_CHARA, 0);
        resourceLoader = new CFileAuthRes(path, vqd::eHEAP_CATEGORY_CHARA, kFileLoadAlloc);
        vqd::heap_pop_category();
        sectionState = 3;
        // The loader was only just created, so its result is first tested on the next call.
        return;
    }
    if (sectionState == 3) {
        if (resourceLoader != nullptr && !resourceLoader->IsLoaded()) return;
        resourceData = resourceLoader != nullptr ? static_cast<const uint8_t*>(resourceLoader->GetRoot()) : nullptr;
        sectionState = 4;
        BindDescriptions();
        sectionState = 5;
    }
    if (sectionState == 5 && StepResources() != 0) sectionState = kEventSectionIdle;
}

int32_t CActionEvent::CommitSection(int32_t n) {
    if (n == boundSection) return 1;
    if (sectionState != kEventSectionIdle) return 0;
    // Lets a loop wrap around: with sections 0 to 2, playing 2 loads number 3 from pack 0, and
    // when the time returns to 0 the commit asks for 0. The numbers differ, but the loaded data is
    // the right one.
    const bool loop = (startFlags & kEventStartLoop) != 0 && loadingSection >= 0 &&
                      !(sceneData != nullptr && uint32_t(loadingSection) < SectionCount());
    if (loadingSection != n && !loop) return 0;
    boundSection = n;
    // The resources are committed first and the players rebound last, so that the players pick up
    // the new section's data.
    FinishResources();
    ReleaseResourcePack();
    event_tree::ForEachPlayer(playerTree, [](CAuthPlayBase* p) { p->BindResources(); });
    return 1;
}

int32_t CActionEvent::IsSectionLoaded(int32_t n) const {
    return n == loadingSection && sectionState == kEventSectionIdle ? 1 : 0;
}

uint32_t CActionEvent::UpdatePlayers() {
    SceneSwitchWord &= kSceneSwitchKeptBits;
    // Full detail lasts only while a detail element renews it during this walk.
    if (GetActionById(event_tree::kStageActionId) != nullptr) EntityDetailFlag = 0;
    // These requests live for one walk: they are cleared here and must be renewed by a player
    // during the walk below, which is how Play notices that the reduced rate is no longer wanted.
    reducedRateRequest = 0;
    AuthExclusiveShadowFlag = 0;
    vqd::cmm_matrix_stack* stack = vqd::gs_current_matrix_stack();
    const bool pushed = stack != nullptr && stack->push();
    if (pushed) stack->load_identity();
    const uint32_t result = event_tree::UpdateChain(playerTree, time, stack);
    if (pushed) stack->pop();
    return result;
}

int32_t CActionEvent::AreEffectsReady() {
    int32_t ready = 1;
    event_tree::ForEachPlayer(playerTree, [&](CAuthPlayBase* p) {
        // A result other than 1 counts as not ready. The walk does not stop early, so every player
        // is asked in each call; an empty tree is ready.
        if (p->AreEffectsReady() != 1) ready = 0;
    });
    return ready;
}

void CActionEvent::StopAllEffects() {
    event_tree::ForEachPlayer(playerTree, [](CAuthPlayBase* p) { p->StopEffects(); });
}
