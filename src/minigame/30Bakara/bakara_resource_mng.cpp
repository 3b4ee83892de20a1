#include "src/minigame/30Bakara/bakara_resource_mng.h"

#include <new>

#include "src/mission/mission_flags.h"
#include "src/sixaxis_listener.h"

namespace mng_bakara {

namespace {

template <typename T>
void DeleteHeld(T*& p) {
    delete p;
    p = nullptr;
}

int32_t FigureVariant() {
    const int32_t n = GetCurrentProtagonist();
    return n >= 1 && n <= 3 ? n : 0;
}

}  // namespace

int32_t CBakaraResourceMng::Setup() {
    chips = new (std::nothrow) CChipPool;
    sound = new (std::nothrow) CBakaraSoundManager;
    cards = new (std::nothrow) CBKCardManager;
    if (cards != nullptr) {
        cards->sound = sound;
        cards->Setup();
        cards->Shuffle();
    }
    talk = new (std::nothrow) CDealerTalk;
    menu = new (std::nothrow) CBakaraChoiceMenu;
    marks = new (std::nothrow) CTableMarks;
    hud = new (std::nothrow) CBakaraHud;
    gallery = new (std::nothrow) CGalleryMessage;
    cpuRows = new (std::nothrow) CBakaraCpuRows;
    if (cpuRows != nullptr) cpuRows->Load();
    cpuMessage = new (std::nothrow) CCPUMessage;
    COwnedSIXAXISListener::Attach(&listener, 0, kBakaraListenerRow);
    human = new (std::nothrow) CBakaraHuman(FigureVariant());
    cursor = new (std::nothrow) CExpectationCursor;
    shoe = new (std::nothrow) CShoe;
    camera = new (std::nothrow) CBakaraCamera;
    return 1;
}

bool CBakaraResourceMng::IsLoaded() {
    bool loaded = true;
    if (hud != nullptr && !hud->IsLoaded()) {
        hud->Bind();
        loaded = false;
    }
    if (sound != nullptr && !sound->IsLoaded()) loaded = false;
    if (gallery != nullptr && !gallery->IsReady()) loaded = false;
    if (cpuRows != nullptr && !cpuRows->IsReady()) loaded = false;
    if (human != nullptr && !human->IsReady()) loaded = false;
    return loaded;
}

void CBakaraResourceMng::Release() {
    DeleteHeld(camera);
    COwnedSIXAXISListener::Release(&listener);
    DeleteHeld(shoe);
    if (human != nullptr) human->ReleaseSqueezeCard();
    DeleteHeld(human);
    if (cards != nullptr) cards->Release();
    DeleteHeld(cards);
    if (talk != nullptr) talk->Release();
    DeleteHeld(talk);
    DeleteHeld(menu);
    DeleteHeld(marks);
    DeleteHeld(hud);
    DeleteHeld(sound);
    DeleteHeld(chips);
    DeleteHeld(gallery);
    DeleteHeld(cursor);
    DeleteHeld(cpuRows);
    DeleteHeld(cpuMessage);
    rulesOpen = 0;
}

}  // namespace mng_bakara
