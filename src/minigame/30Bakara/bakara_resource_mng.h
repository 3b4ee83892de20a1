// Holder of every object of the baccarat table that is not a hand, a customer, the squeeze or the sequence:
// it makes them in a fixed order at the table's set-up, tells the sequence when all have loaded, drives the
// rule-picture viewer and tears everything down in its own order.
#pragma once

#include <cstdint>

#include "src/minigame/30Bakara/bakara_camera.h"
#include "src/minigame/30Bakara/bakara_card_manager.h"
#include "src/minigame/30Bakara/bakara_choice_menu.h"
#include "src/minigame/30Bakara/bakara_human.h"
#include "src/minigame/30Bakara/bakara_hud.h"
#include "src/minigame/30Bakara/bakara_sound_manager.h"
#include "src/minigame/30Bakara/chip_pool.h"
#include "src/minigame/30Bakara/cpu_message.h"
#include "src/minigame/30Bakara/cpu_rows.h"
#include "src/minigame/30Bakara/dealer_talk.h"
#include "src/minigame/30Bakara/expectation_cursor.h"
#include "src/minigame/30Bakara/gallery_message.h"
#include "src/minigame/30Bakara/shoe.h"
#include "src/minigame/30Bakara/table_marks.h"

class CSIXAXISListener;
class CActionTurnPage;

namespace mng_bakara {

constexpr uint32_t kBakaraListenerRow = 7;
constexpr const char* kBakaraRulePictures = "data/2d/picture/rule_baccarat";
constexpr int32_t kBakaraRulePages = 7;
// The shoe stands at the dealer's right, turned by twice angle 3640 the other way about the vertical axis.
constexpr float kShoePlace[3] = {0.5f, 0.0f, -0.3f};
constexpr int32_t kShoeTurnAngle = 3640;

// The figure of protagonist n: 1, 2 or 3 keep their own, any other number gives figure 0.
int32_t BakaraFigureVariant(int32_t protagonist);

class CBakaraResourceMng {
public:
    virtual ~CBakaraResourceMng() { Release(); }
    int32_t Setup();
    bool IsLoaded();
    void Release();
    // The rule pictures on the page viewer: made once under the root action, set up again at every opening.
    void OpenRules();
    void CloseRules();
    bool RulesLoaded() const;
    void RulesForward();
    void RulesBack();
    static CActionTurnPage* RulesViewer();

    CSIXAXISListener* listener = nullptr;
    CBKCardManager* cards = nullptr;
    CDealerTalk* talk = nullptr;
    CBakaraChoiceMenu* menu = nullptr;
    CShoe* shoe = nullptr;
    CTableMarks* marks = nullptr;
    CBakaraHud* hud = nullptr;
    CBakaraCamera* camera = nullptr;
    CBakaraSoundManager* sound = nullptr;
    CChipPool* chips = nullptr;
    CBakaraHuman* human = nullptr;
    CGalleryMessage* gallery = nullptr;
    CExpectationCursor* cursor = nullptr;
    CBakaraCpuRows* cpuRows = nullptr;
    CCPUMessage* cpuMessage = nullptr;
    int32_t cameraId = -1;
    // The camera manager steps its current camera; the table steps its own only while it is not current.
    bool CameraIsCurrent() const;
    // 1 while the rule pictures are open; the openings and the pages turned (forward +1, back -1).
    int32_t rulesOpen = 0;
    int32_t rulesOpened = 0;
    int32_t rulesPage = 0;
};

}  // namespace mng_bakara
