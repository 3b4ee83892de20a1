// The crane game's 2-D HUD: one layout project ("pjs_mg_ufo") whose eight objects are handed out as
// elements (win banner, credit digit, move prompts, pay, leave and play prompts). The manager and every
// element load through the game's loading queue; an element waits for its manager.
#pragma once

#include <cstdint>

#include "src/minigame/14Klimbo/loading_queue.h"
#include "src/minigame/14Klimbo/ufo_task.h"

class CCSEObjAll;
class CSEObj;

namespace mg_ufo {

class ufo2d_manager;

constexpr const char* kUfoHudProject = "pjs_mg_ufo";

class ufo2d_element : public loading_queue_element, public task {
public:
    ufo2d_element(ufo2d_manager* owner, int32_t objectIndex) : manager(owner), index(objectIndex) {}

    // Takes the project's object, draws it at order 0xD000, held and hidden.
    void Step() override;
    // Done once it has its object; an element of a project that cannot be read has nothing to wait for.
    bool IsDone() override;
    // The fade step.
    void OnPostUpdate() override;

    void Show(int32_t frames);
    void Hide(int32_t frames);
    // Hides over the frames starting from alpha a.
    void HideFrom(int32_t frames, float a);
    void SetHidden(int32_t h);
    void SetPosition(float x, float y);
    // Shows n mod 10 on the digit node (a negative n shows 0).
    void ShowDigit(int32_t n);
    bool IsVisible() const;
    CSEObj* GetLayoutObject() const;
    // The object once the element is done, else null.
    CSEObj* Object() const;

    ufo2d_manager* manager = nullptr;
    CSEObj* layoutObject = nullptr;
    int32_t index = 0;
    int32_t shown = 0;
    int32_t started = 0;
    float fade = 0;
    float fadeStep = 0;
};

class ufo2d_manager : public loading_queue_element, public task {
public:
    static constexpr int32_t kElements = 8;
    ~ufo2d_manager() override;

    bool IsDone() override;
    void OnStart() override { Release(); }
    void OnEnd() override { Release(); }
    void OnPostUpdate() override;

    // Releases everything, then starts loading the named project.
    void Load(const char* name);
    bool HasProject() const { return project != nullptr; }
    // A new element for object index, entered into the manager's queue once the manager is done.
    ufo2d_element* CreateElement(int32_t index);
    ufo2d_element* GetElement(int32_t i) const {
        return i >= 0 && uint32_t(i) < elements.count ? elements.data[i] : nullptr;
    }
    bool HasFailed() const;
    void Release();

    CCSEObjAll* project = nullptr;
    int32_t ready = 0;
    grow_array<ufo2d_element*> elements;
};

}  // namespace mg_ufo
