// The arena rules screen (action 130): one rules picture, or the popularity or tag-match rule pages turned
// with left and right, with a button prompt that fades in once a minimum time has passed. Confirm or cancel
// closes it after that time.
#pragma once

#include <cstdint>

#include "src/action/action_base.h"

class CActionTurnPage;
class CFileTexture;
class CSIXAXISListener;
class CSprite;

constexpr int32_t kTougijyoInfomationActionId = 130;

struct ArenaRulesInput {
    bool back = false, forward = false;
    bool close = false;  // confirm or cancel newly pressed
};

class CActionTougijyoInfomation final : public CActionBase {
public:
    CActionTougijyoInfomation(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionTougijyoInfomation() override;
    void Update() override;
    void Draw() override;
    void CreateDrawNode() override;

    // Kind 0 the rules picture, 1 the popularity pages, 2 the tag-match pages; any other kind shows nothing.
    void Setup(int32_t kind, int32_t minimumFrames);
    void Step(const ArenaRulesInput& in);

    CSIXAXISListener* listener = nullptr;
    int32_t kind = -1;
    CFileTexture* picture = nullptr;
    CActionTurnPage* pages = nullptr;
    CSprite* prompt = nullptr;
    int32_t promptAlpha = 0;
    int32_t minimumFrames = 0;
    int32_t frames = 0;
    int32_t drawnOnce = 0;
    bool closed = false;

private:
    bool ContentReady() const;
};

// The message script's rules commands: 51 the picture, 58 the popularity pages, 59 the tag-match pages, 61
// the picture with a minimum of 180 frames.
void OpenArenaRules(int32_t command);
