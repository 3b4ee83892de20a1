// Holder of every object of the baccarat table that is not a hand, a customer, the squeeze or the sequence.
// Minimal for now: its parts are the plain holders next to it; their models, layouts and files come with them.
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

namespace mng_bakara {

constexpr uint32_t kBakaraListenerRow = 7;

class CBakaraResourceMng {
public:
    virtual ~CBakaraResourceMng() { Release(); }
    int32_t Setup();
    bool IsLoaded();
    void Release();
    void OpenRules() {
        rulesOpen = 1;
        ++rulesOpened;
    }
    void CloseRules() { rulesOpen = 0; }
    bool RulesLoaded() const { return rulesOpen != 0; }
    void RulesForward() { ++rulesPage; }
    void RulesBack() { --rulesPage; }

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
    int32_t rulesOpen = 0;
    int32_t rulesOpened = 0;
    int32_t rulesPage = 0;
};

}  // namespace mng_bakara
