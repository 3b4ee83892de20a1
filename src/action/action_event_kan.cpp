/*
 * Runs a timed show of two pictures as a small state machine. The constructor starts both texture
 * loads and places the sprites; Update waits for the loads, then turns a frame counter into one
 * alpha per picture, and Draw puts those alphas on the sprites. State changes go through
 * nextState, which is copied to state at the end of Update, and once the counter reaches 300 the
 * action kills itself.
 */
#include "src/action/action_event_kan.h"

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "src/cse/sprite.h"
#include "src/file/file_texture.h"
#include "src/scene/draw_node.h"

namespace {
namespace event_kan {

constexpr const char* kPictures[2] = {"data/2d/picture/kan_0.dds", "data/2d/picture/kan_1.dds"};
constexpr float kX = 256.0f, kY = 140.0f, kWidth = 1024.0f, kHeight = 512.0f;
constexpr uint32_t kDrawOrder = 0xFFFF;
constexpr int32_t kFade = 30;

// A null picture counts as loaded, so it cannot hold the action in state 1; Draw leaves it out.
bool Loaded(const CFileTexture* t) { return t == nullptr || t->IsLoaded(); }

}  // namespace event_kan
}  // namespace

CActionEventKan::CActionEventKan(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionBase(id, priority, heapCategory, parentId) {
    using namespace event_kan;
    nextState = 1;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_2D, 0);
    for (int i = 0; i < 2; ++i) {
        pictures[i] = new CFileTexture(kPictures[i], vqd::eHEAP_CATEGORY_2D, 0, true, 0, 0, 0, false);
        sprites[i] = new CSprite();
        sprites[i]->Reset();
        sprites[i]->SetUvMode(0);
        sprites[i]->SetPosition(kX, kY, kDrawOrder);
        sprites[i]->SetSize(kWidth, kHeight);
    }
    vqd::heap_pop_category();
}

CActionEventKan::~CActionEventKan() {
    for (int i = 0; i < 2; ++i) {
        delete pictures[i];
        delete sprites[i];
        pictures[i] = nullptr;
        sprites[i] = nullptr;
    }
}

void CActionEventKan::CreateDrawNode() { new CDrawBase(this, nullptr, kEventKanPassMask, 1); }

void CActionEventKan::Update() {
    using namespace event_kan;
    if (state == 1) {
        if (Loaded(pictures[0]) && Loaded(pictures[1])) {
            nextState = 2;
            frameCounter = 0;
            alphas[0] = alphas[1] = 0.0f;
        }
    } else if (state == 2) {
        const int32_t n = frameCounter;
        if (n < kFade) {
            alphas[0] = float(n) / float(kFade);
            alphas[1] = 0.0f;
        } else if (n < 150) {
            alphas[0] = 1.0f;
            alphas[1] = 0.0f;
        } else if (n < 180) {
            // Picture 0 fades out over picture 1, which already stands at full alpha beneath it,
            // so the two cross-fade with no gap between them: at n = 165 the alphas are 0.5 and
            // 1.0.
            alphas[0] = 1.0f - float(n - 150) / float(kFade);
            alphas[1] = 1.0f;
        } else if (n < 270) {
            alphas[0] = 0.0f;
            alphas[1] = 1.0f;
        } else if (n < 300) {
            alphas[0] = 0.0f;
            alphas[1] = 1.0f - float(n - 270) / float(kFade);
        } else {
            nextState = 3;
            alphas[0] = alphas[1] = 0.0f;
            Kill();
        }
        ++frameCounter;
    }
    state = nextState;
}

void CActionEventKan::Draw() {
    if (state != 2) return;
    // Picture 1 first, so that picture 0 lies on top.
    for (int i = 1; i >= 0; --i) {
        // A picture that failed to load is left out rather than drawn as a blank quad over the screen.
        if (sprites[i] == nullptr || pictures[i] == nullptr || !pictures[i]->IsLoaded() || pictures[i]->texture < 0)
            continue;
        sprites[i]->SetTextureHandle(pictures[i]->texture);
        // The alphas stay within 0 to 1, so the product fits a byte; the cast drops the fraction,
        // so 0.5 gives 127.
        sprites[i]->SetAlpha(uint8_t(255.0f * alphas[i]));
        sprites[i]->DrawDirect(0);
    }
}
