// The table's rule menu and pictures.
#include "src/minigame/11Roulette/roulette_rule.h"

#include "engine/input/input_mouse.h"
#include "src/action/action_manager.h"
#include "src/action/action_turn_page.h"
#include "src/minigame/05Billiard/billiard_input.h"
#include "src/minigame/05Billiard/billiard_window.h"
#include "src/minigame/11Roulette/roulette_message.h"
#include "src/minigame/11Roulette/roulette_scene.h"

namespace mng_roulette {

namespace {
namespace roulette_rule {

CBilliardTaskList* Tasks() {
    CRouletteScene* scene = CRouletteScene::Instance();
    return scene != nullptr ? scene->taskList : nullptr;
}

}  // namespace roulette_rule
}  // namespace

CRouletteTaskRule::CRouletteTaskRule(CRouletteTaskSystemMessage* systemMessage)
    : CRouletteTask(kRouletteRuleTaskId, kRouletteTaskPrecedence), message(systemMessage) {
    m_waitTimer = 0;
    CRouletteTask::ResetHandlers();
}

CRouletteTaskRule::~CRouletteTaskRule() { DropViewer(); }

void CRouletteTaskRule::ResetHandlers() { Unbind(mng_billiard::kBindState); }

void CRouletteTaskRule::Start() {
    ResetHandlers();
    SetState(&CRouletteTaskRule::OpenMenu);
    m_idle = 0;
    choice = 0;
}

mng_billiard::CBilliardInputBase* CRouletteTaskRule::Input() const {
    if (input != nullptr) return input;
    CRouletteScene* scene = CRouletteScene::Instance();
    return scene != nullptr ? scene->input : nullptr;
}

CActionTurnPage* CRouletteTaskRule::LiveViewer() const {
    // The viewer may have gone by itself; only the live one of the id slot counts.
    return viewer != nullptr && GetActionById(kTurnPageActionId) == viewer ? viewer : nullptr;
}

void CRouletteTaskRule::DropViewer() {
    if (CActionTurnPage* live = LiveViewer()) live->DestroyNow();
    viewer = nullptr;
}

void CRouletteTaskRule::OpenMenu() {
    CBilliardTaskList* tasks = roulette_rule::Tasks();
    if (tasks != nullptr) tasks->SuspendOthers(this);
    // The text under the menu stays on screen.
    if (message != nullptr) --message->m_suspendCount;
    selectWindow = new mng_billiard::CBilliardTaskSelectWindow;
    if (tasks == nullptr || !tasks->Add(selectWindow)) {
        delete selectWindow;
        selectWindow = nullptr;
    }
    SetState(&CRouletteTaskRule::ShowMenu);
}

void CRouletteTaskRule::ShowMenu() {
    if (selectWindow == nullptr) {
        // No menu could be made: the table goes on as if it had been closed.
        SetStateNow(&CRouletteTaskRule::CloseMenu);
        return;
    }
    selectWindow->Clear();
    for (const RouletteRuleTopic& topic : kRouletteRuleTopics) selectWindow->AddItem(topic.text);
    selectWindow->SetCancel(kRouletteRuleBackItem);
    selectWindow->Show(Input(), 0, 0, 0, 0, choice, 0);
    SetState(&CRouletteTaskRule::WaitMenu);
}

void CRouletteTaskRule::WaitMenu() {
    if (selectWindow != nullptr && !selectWindow->IsIdle()) return;
    if (selectWindow == nullptr) {
        SetStateNow(&CRouletteTaskRule::CloseMenu);
        return;
    }
    selectWindow->Hide();
    choice = selectWindow->current;
    const bool back = selectWindow->cancelled != 0 || choice == kRouletteRuleBackItem || choice < 0 ||
                      choice >= kRouletteRuleItems;
    SetState(back ? &CRouletteTaskRule::CloseMenu : &CRouletteTaskRule::ShowPicture);
}

void CRouletteTaskRule::ShowPicture() {
    viewer = dynamic_cast<CActionTurnPage*>(CreateAction(kTurnPageActionId, nullptr));
    if (viewer != nullptr) {
        const RouletteRuleTopic& topic = kRouletteRuleTopics[choice];
        viewer->Setup(kRouletteRuleSheetLayout, 0, 640.0f, 360.0f, 1024.0f, 512.0f, topic.picture, topic.pages, 0, 1, 0);
    }
    SetStateNow(&CRouletteTaskRule::PageInput);
}

void CRouletteTaskRule::PageInput() {
    CActionTurnPage* live = LiveViewer();
    if (live == nullptr) {
        // The viewer could not be made or has gone: back to the menu.
        SetStateNow(&CRouletteTaskRule::ClosePicture);
        return;
    }
    mng_billiard::CBilliardInputBase* in = Input();
    if (in == nullptr) return;
    // The mouse's second button leaves the picture as the cancel button does.
    const InputMouse* mouse = ActiveMouse();
    const bool mouseBack = mouse != nullptr && mouse->GetButtonTrigger(1) != 0;
    if (in->IsPressed(kRulePadBack) != 0 || in->IsDecided(mng_billiard::BilliardCancelMask()) != 0 || mouseBack) {
        SetState(&CRouletteTaskRule::ClosePicture);
        return;
    }
    // The pages turn only once their pictures have arrived.
    if (!live->IsLoaded()) return;
    if (in->IsPressed(kRulePadLeft) != 0) live->TurnBack();
    else if (in->IsPressed(kRulePadRight) != 0) live->TurnForward();
}

void CRouletteTaskRule::ClosePicture() {
    // A viewer still loading its pictures, or with a page still turning, finishes that first.
    if (CActionTurnPage* live = LiveViewer(); live != nullptr && (!live->IsLoaded() || live->TurnDir() != 0)) return;
    DropViewer();
    SetStateNow(&CRouletteTaskRule::ShowMenu);
}

void CRouletteTaskRule::CloseMenu() {
    CBilliardTaskList* tasks = roulette_rule::Tasks();
    if (selectWindow != nullptr) {
        if (tasks != nullptr) tasks->Remove(selectWindow);
        selectWindow = nullptr;
    }
    if (tasks != nullptr) tasks->ResumeOthers(this);
    if (message != nullptr) ++message->m_suspendCount;
    m_idle = 1;
    Unbind(mng_billiard::kBindState);
}

}  // namespace mng_roulette
