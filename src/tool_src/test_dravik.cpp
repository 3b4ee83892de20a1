/*
 * Shows the pictures through two slots: one is on screen while the other takes the picture that
 * follows, and each cross-fade swaps their roles. LateUpdate drives this once per call: it starts
 * a run, counts progress, collects finished loads and then steps the phase machine, which sets the
 * two slot colours that Draw applies. The frame count and the phases advance side by side, so the
 * pictures can go on changing after progress has reached its maximum. aShown and nextPicture tie
 * the slots together and must both be up to date before LoadNextPicture chooses a slot.
 */
#include "src/tool_src/test_dravik.h"

#include <cstdio>
#include <new>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/gs/light_constants.h"
#include "port/button_assignment.h"
#include "src/camera/camera_manager.h"
#include "src/cse/font.h"
#include "src/cse/sprite.h"
#include "src/entity/entity_registry.h"
#include "src/file/file_texture.h"
#include "src/human.h"
#include "src/input_device_manager.h"
#include "src/motion/human_motion.h"
#include "src/motion/motion_collision.h"
#include "src/motion/motion_manager.h"
#include "src/render_target/render_target.h"
#include "src/scene/draw_node.h"
#include "src/sixaxis_listener.h"
#include "src/sixaxis_slot.h"
#include "src/tool_src/tool_listener.h"
#include "src/action/listed_entity_managers.h"

namespace {

// Both are white and differ only in alpha, so fading a slot does not tint its texture.
constexpr uint32_t kClear = 0x00FFFFFFu, kOpaque = 0xFFFFFFFFu;
constexpr float kHumanSpot[4] = {-0.45f, 0.0f, 0.0f, 0.0f};
constexpr int32_t kHumanHeading = 0x8000;
constexpr int32_t kHumanHeight = 185;
constexpr uint32_t kPictureHeap = 10;  // "2D"
constexpr uint32_t kPictureTextureWord = 7;

float ScreenW() { return g_ScreenSizes.size2D[0]; }
float ScreenH() { return g_ScreenSizes.size2D[1]; }

// White at the alpha a fade of `c` frames out of `m` has reached.
uint32_t FadeUp(uint32_t c, uint32_t m) { return (((c * 255u) / m) << 24) | 0xFFFFFFu; }
// c must not exceed m, or the unsigned m - c wraps, and m must not be 0. At 3 of 10 the alpha is 7
// * 255 / 10 = 178, giving 0xB2FFFFFF.
uint32_t FadeDown(uint32_t c, uint32_t m) { return ((((m - c) * 255u) / m) << 24) | 0xFFFFFFu; }

}  // namespace

void CActionTestDravik::PicturePath(int32_t index, char* out, size_t size) {
    std::snprintf(out, size, "data/test/test_inst/rule_mjyaku%02d.dds", index);
}

// The caller owns the loader. Its texture is taken only once LateUpdate sees the load finished
// with result 1.
CFileTexture* CActionTestDravik::LoadPicture(int32_t index) {
    char path[64];
    PicturePath(index, path, sizeof path);
    return new CFileTexture(path, kPictureHeap, kPictureTextureWord, true, 0, 0, 0, false);
}

CActionTestDravik::CActionTestDravik(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionBase(id, priority, heapCategory, parentId) {
    listener = NewToolListener(nullptr, kListenerRow);
    const auto sprite = [] {
        auto* s = new CSprite();
        s->Reset();
        return s;
    };
    barBack = sprite();
    barFill = sprite();
    backdrop = sprite();
    backdrop->SetPosition(0.5f * ScreenW(), 0.5f * ScreenH(), 0xFFFF);
    backdrop->SetSize(ScreenW(), 900.0f);
    // The corner masks 5 and 10 are complementary halves of 15, so the two calls together colour
    // all four corners and leave a gradient into black.
    backdrop->SetCornerColor(0xFF000019u, 5);
    backdrop->SetCornerColor(0xFF000000u, 10);
    loaderA = LoadPicture(0);
    loaderB = LoadPicture(1);
    pictureA = sprite();
    pictureB = sprite();
    // Requested this early because LateUpdate creates the human only when the set is resident.
    if (MotionManager* motions = MotionManager::Get()) motions->RequestMotionSet(kMotionSet);

    // The camera's own allocator gives it its 16-byte aligned block, here under the instance category.
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
    if (g_pActionCameraManager == nullptr) {
        // Each way out pops the category pushed above; otherwise later allocations would still be
        // made under it.
        vqd::heap_pop_category();
        return;  // no manager to hand a camera to
    }
    auto* made = new CcameraTest();
    vqd::heap_pop_category();
    made->SetNameAndRegister("CcameraTest");
    const uint32_t cameraId = g_pActionCameraManager->AddCamera(made);
    // Looked up again by id, so the member stays null unless the manager really holds a
    // CcameraTest under that id.
    camera = dynamic_cast<CcameraTest*>(g_pActionCameraManager->FindCamera(int32_t(cameraId)));
    if (camera == nullptr) return;
    const float target[4] = {0.0f, 1.4f, 0.04f, 0.0f}, eye[4] = {-0.4f, 1.7f, -1.3f, 0.0f};
    camera->SetTarget(target);
    camera->SetEye(eye);
    // The view has to be computed here, after target and eye are set, because the camera's own
    // Update does nothing.
    camera->UpdateView();
    if (g_pActionCameraManager->GetCurrentCamera() != camera) g_pActionCameraManager->RequestSwitch(int32_t(cameraId), 1, 0);
}

CActionTestDravik::~CActionTestDravik() {
    DeleteToolListener(&listener);
    for (CSprite** s : {&barBack, &barFill}) {
        delete *s;
        *s = nullptr;
    }
    delete loaderA;
    loaderA = nullptr;
    delete loaderB;
    loaderB = nullptr;
    for (CSprite** s : {&pictureA, &pictureB, &backdrop}) {
        delete *s;
        *s = nullptr;
    }
    if (human != nullptr) {
        DestroyWorldEntity(human);
        human = nullptr;
    }
    // The camera stays with the camera manager, which removes it when it switches away or clears.
}

bool CActionTestDravik::ConfirmPressed() {
    const PadButtonState* pad = listener != nullptr ? listener->GetInputState() : nullptr;
    return pad != nullptr && PadTestButtons(pad, 1u << (uint32_t(ConfirmButtonIndex) & 31)) != 0;
}

// Returns both slots to the constructor's state: picture 0 in A and on show, picture 1 waiting in
// B. Clearing the ready flags keeps Draw from using handles taken from the deleted loaders. The
// phase and the counters are left to the caller.
void CActionTestDravik::RestartPictures() {
    nextPicture = 1;
    delete loaderA;
    loaderA = LoadPicture(0);
    delete loaderB;
    loaderB = LoadPicture(1);
    aShown = 1;
    readyA = readyB = 0;
}

void CActionTestDravik::LateUpdate() {
    MotionManager* motions = MotionManager::Get();
    // Runs once, guarded by humanCreated; the pose reset below needs the motion set to be
    // resident.
    if (humanCreated == 0 && motions != nullptr && motions->IsMotionSetResident(kMotionSet) != 0) {
        auto* made = new Human(EntityVec4{kHumanSpot[0], kHumanSpot[1], kHumanSpot[2], kHumanSpot[3]}, kHumanHeading, 1,
                               "c_cm_sekimon", kHumanHeight, -1);
        made->SetNameAndRegister("Human");
        human = made;
        if (Motion::HumanMotion* motion = human->m_motion) {
            motion->ResetPose(kMotionSet);
            motion->collision.SetEnabled(false);
        }
        humanCreated = 1;
    }
    if (ConfirmPressed() && running == 0) {
        // Only a finished run needs its pictures reloaded. On the first start progress is 0 and
        // the slots still hold the constructor's pictures 0 and 1.
        if (progress >= maxFrames) RestartPictures();
        running = 1;
        progress = 0;
        phase = kFadeIn;
        phaseCounter = 0;
    }
    if (running == 1 && progress < maxFrames) progress += 1;
    // Also catches a maximum that the settings lowered below the current progress, and ends a run
    // with a maximum of 0 at once.
    if (progress >= maxFrames) {
        running = 0;
        progress = maxFrames;
    }
    // Polled until the load succeeds; a load that ends with another result leaves the slot
    // unready, and Draw skips it.
    if (readyA == 0 && loaderA != nullptr && loaderA->IsLoaded() && loaderA->result == 1) {
        readyA = 1;
        textureA = loaderA->texture;
    }
    if (readyB == 0 && loaderB != nullptr && loaderB->IsLoaded() && loaderB->result == 1) {
        readyB = 1;
        textureB = loaderB->texture;
    }
    StepPhase();
    if (human != nullptr) human->SetPositionEx(EntityVec4{kHumanSpot[0], kHumanSpot[1], kHumanSpot[2], kHumanSpot[3]}, 0, 0);
}

// With fixedTime off, 7200 frames and fades of 10 give (7200 - 230) / 23 = 303 frames per picture,
// so all 23 take 23 * 313 = 7199 frames and fit the run.
uint32_t CActionTestDravik::HoldTime() const {
    if (fixedTime != 0) return fixedFrames;
    // A maximum shorter than the 23 fades leaves no time to hold.
    const uint32_t fades = uint32_t(kPictures) * fadeTime;
    return maxFrames > fades ? (maxFrames - fades) / uint32_t(kPictures) : 0;
}

// Advances one frame whether or not a run is counting. With the defaults a picture takes 180 hold
// frames and 10 fade frames, so a full round of 23 lasts 4370 frames.
void CActionTestDravik::StepPhase() {
    // fadeTime is public and may be 0, which would divide by zero in the fades.
    const uint32_t m = fadeTime != 0 ? fadeTime : 1;
    switch (phase) {
        case kIdle:
            colourA = colourB = kClear;
            phaseCounter = 0;
            return;
        case kFadeIn:
            colourA = FadeUp(phaseCounter, m);
            colourB = kClear;
            if (++phaseCounter >= m) {
                phaseCounter = 0;
                phase = kHold;
            }
            return;
        case kHold:
            // The counter is raised before the test, so even a hold time of 0 holds for one frame.
            if (++phaseCounter < HoldTime()) return;
            phaseCounter = 0;
            if (nextPicture <= uint32_t(kPictures - 1)) {
                phase = kCrossFade;
            } else if (loop != 0) {
                // Picture 22 is on show and the hidden slot still has an older picture, so picture
                // 0 is loaded there just as the fade begins. Until it arrives, Draw leaves that
                // slot out.
                nextPicture = 0;
                phase = kCrossFade;
                LoadNextPicture();
            } else {
                phase = kFadeOut;
            }
            return;
        case kCrossFade:
            colourA = aShown != 0 ? FadeDown(phaseCounter, m) : FadeUp(phaseCounter, m);
            colourB = aShown != 0 ? FadeUp(phaseCounter, m) : FadeDown(phaseCounter, m);
            if (++phaseCounter >= m) {
                // The last fade step only reaches 9 / 10 of the way when m is 10, so the exact end
                // colours replace it.
                colourA = aShown != 0 ? kClear : kOpaque;
                colourB = aShown != 0 ? kOpaque : kClear;
                phaseCounter = 0;
                phase = kHold;
                // Both updates must precede the load. After the first cross-fade nextPicture is 2
                // and aShown is 0, so picture 2 goes into A, which has just faded out.
                nextPicture += 1;
                aShown = aShown != 0 ? 0 : 1;
                LoadNextPicture();
            }
            return;
        case kFadeOut:
            colourA = aShown != 0 ? FadeDown(phaseCounter, m) : kClear;
            colourB = aShown != 0 ? kClear : FadeDown(phaseCounter, m);
            if (++phaseCounter >= m) {
                nextPicture = 0;
                phase = kIdle;
                // Runs the idle step at once, so both slots turn clear in this same frame; it
                // returns without recursing further.
                StepPhase();
            }
            return;
        default: return;
    }
}

void CActionTestDravik::LoadNextPicture() {
    // After the last picture nextPicture is 23, which has no file; the hidden slot is left as it
    // is.
    if (nextPicture > uint32_t(kPictures - 1)) return;
    if (aShown != 0) {
        // Cleared so that Draw does not use the old handle while the new picture loads.
        readyB = 0;
        delete loaderB;
        loaderB = LoadPicture(int32_t(nextPicture));
    } else {
        readyA = 0;
        delete loaderA;
        loaderA = LoadPicture(int32_t(nextPicture));
    }
}

void CActionTestDravik::Draw() {
    const float w = ScreenW(), h = ScreenH();
    if (backdrop != nullptr) backdrop->DrawDirect(0);
    if (CFont* font = g_pFont) {
        font->ResetDrawState();
        font->m_x = 640;
        font->m_y = 640;
        font->m_align = 9;
        font->m_z = 28672.0f;
        font->m_colour = textColour;
        font->m_alpha = -1;
        // A maximum of 0 (the settings can reach it) shows 0 %.
        font->Printf("%d％", int32_t(maxFrames != 0 ? (progress * 100u) / maxFrames : 0u));
    }
    if (barBack != nullptr) {
        barBack->SetPosition(0.5f * w, 0.5f * h + 257.0f, 0x2000);
        barBack->SetSize(1024.0f, 20.0f);
        barBack->SetCornerColor(0xFF808080u, 15);
        barBack->Draw();
    }
    if (barFill != nullptr) {
        // The sprite is placed by its centre, so it shifts left by half the missing width to keep
        // the left edge fixed. At 1800 of 7200 frames f is 256 and the shift 384, which puts the
        // edge at 0.5 * w - 512, level with barBack.
        const float f = maxFrames != 0 ? float(progress) * 1024.0f / float(maxFrames) : 0.0f;
        barFill->SetPosition(0.5f * w - (1024.0f - f) * 0.5f, 0.5f * h + 257.0f, 0x2000);
        barFill->SetSize(f, 14.0f);
        barFill->SetCornerColor(0xFF8080FFu, 15);
        barFill->Draw();
    }
    // No picture appears before the first run has started counting.
    if (pictureA != nullptr && progress > 0) {
        for (CSprite* s : {pictureA, pictureB}) {
            if (s == nullptr) continue;
            s->SetPosition(0.5f * w - 256.0f, 0.5f * h - 4.0f, 0x2000);
            s->SetSize(512.0f, 512.0f);
        }
        if (readyA != 0) {
            pictureA->SetCornerColor(colourA, 15);
            pictureA->SetTextureHandle(textureA);
            pictureA->Draw();
        }
        if (readyB != 0 && pictureB != nullptr) {
            pictureB->SetCornerColor(colourB, 15);
            pictureB->SetTextureHandle(textureB);
            pictureB->Draw();
        }
    }
    vqd::gs_set_color_rgb(0xFFFFFF);
}

// nothrow turns a failed allocation into null, and the constructor is then skipped.
void CActionTestDravik::CreateDrawNode() { new (std::nothrow) CDrawBase(this, nullptr, kPassMask, 1); }

void CActionTestDravik::UpdateSettings() {
    const PadButtonState* pad = listener != nullptr ? listener->GetInputState() : nullptr;
    if (pad == nullptr) return;
    const auto repeat = [&](uint32_t bit) { return pad->GetRepeat(1u << bit, 30, 2) != 0; };
    if (repeat(28)) settingsCursor = settingsCursor == 0 ? 5 : uint8_t(settingsCursor - 1);
    else if (repeat(29)) settingsCursor = settingsCursor == 5 ? 0 : uint8_t(settingsCursor + 1);
    // Left wins when both directions report.
    const bool left = repeat(30), right = !left && repeat(31);
    switch (settingsCursor) {
        case 0:
            if (left) {
                // Raising the maximum sets the count going again in any phase, lowering it only
                // outside kIdle. LateUpdate stops it once progress meets the new maximum.
                if (maxFrames != 0) maxFrames -= 1;
                if (phase != kIdle) running = 1;
            } else if (right) {
                maxFrames += 1;
                running = 1;
            }
            break;
        case 1:
            if (left && fadeTime != 1) fadeTime -= 1;
            else if (right) fadeTime += 1;
            break;
        case 2:
            if (left || right) loop = loop != 0 ? 0 : 1;
            break;
        case 3:
            if (left || right) fixedTime = fixedTime != 0 ? 0 : 1;
            break;
        case 4:
            if (left && fixedFrames != 0) fixedFrames -= 1;
            else if (right) fixedFrames += 1;
            break;
        case 5:
            // Requires both slots to be loaded. RestartPictures clears both flags, so another
            // reset has to wait for the new pictures. Unlike the start in LateUpdate, this also
            // works in the middle of a run.
            if (PadTestButtons(pad, 1u << (uint32_t(ConfirmButtonIndex) & 31)) != 0 && readyA != 0 && readyB != 0) {
                RestartPictures();
                progress = 0;
                phase = kFadeIn;
                phaseCounter = 0;
                running = 1;
            }
            break;
        default: break;
    }
}

void CActionTestDravik::DrawSettings() {
    CFont* font = g_pFont;
    if (font == nullptr) return;
    font->ResetDrawState();
    font->SetSize(14);
    font->m_z = 4096.0f;
    char lines[6][64];
    std::snprintf(lines[0], sizeof lines[0], "最大フレーム:%d", int32_t(maxFrames));
    std::snprintf(lines[1], sizeof lines[1], "フェード時間:%d", int32_t(fadeTime));
    std::snprintf(lines[2], sizeof lines[2], "%s", loop != 0 ? "ループ:ON" : "ループ:OFF");
    std::snprintf(lines[3], sizeof lines[3], "%s", fixedTime != 0 ? "テクスチャ時間固定:ON" : "テクスチャ時間固定:OFF");
    std::snprintf(lines[4], sizeof lines[4], "　固定時間:%d", int32_t(fixedFrames));
    std::snprintf(lines[5], sizeof lines[5], "%s", "リセット");
    // Row n must match case n in UpdateSettings, since settingsCursor selects both the highlighted
    // line and the value being edited.
    for (int32_t n = 0; n < 6; ++n) {
        font->m_x = 50;
        font->m_y = 200 + 20 * n;
        font->m_align = 9;
        font->m_colour = n == settingsCursor ? 0xFF4040FFu : textColour;
        font->m_alpha = -1;
        font->Printf("%s", lines[n]);
    }
}
