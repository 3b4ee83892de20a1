/*
 * Creates the people of the cage and updates them as one list. The set refers to its members
 * without owning them: each member unlinks itself when destroyed, and the set clears their back
 * pointers if it goes first.
 */
#include "src/minigame/18BattingCenter/batting_human_manager.h"

#include <new>

#include "src/minigame/18BattingCenter/batting_globals.h"
#include "src/wanderer/random15.h"

namespace {

template <class T>
T* MakeBattingHuman(const MGBattingHumanDesc& desc) {
    auto* human = new (std::nothrow) T();
    if (human == nullptr) return nullptr;
    // Not linked yet at this point, so deleting a half-made human leaves the set untouched.
    if (!human->Init(desc)) {
        delete human;
        return nullptr;
    }
    return human;
}

}  // namespace

MGBattingHumanSet::MGBattingHumanSet() {
    g_Batting.humans = this;
    // The results are dropped, but the draws advance the random sequence; removing them would
    // shift the numbers drawn later.
    for (int32_t i = 0; i < 3; ++i) Random15();
}

MGBattingHumanSet::~MGBattingHumanSet() {
    // Without this, a member that outlives the set would call Unlink on a destroyed object.
    for (MGBattingHuman* h : m_members) h->set = nullptr;
    m_members.clear();
    if (g_Batting.humans == this) g_Batting.humans = nullptr;
}

void MGBattingHumanSet::Link(MGBattingHuman* human) {
    // If no node can be had, set stays null: the human exists but is not updated through the set,
    // and its destructor skips Unlink.
    try {
        m_members.push_back(human);
        human->set = this;
    } catch (const std::bad_alloc&) {
    }
}

void MGBattingHumanSet::Unlink(MGBattingHuman* human) {
    m_members.remove(human);
    human->set = nullptr;
}

MGBattingHumanBatter* MGBattingHumanSet::AddBatter(const MGBattingHumanDesc& desc) {
    MGBattingHumanBatter* b = MakeBattingHuman<MGBattingHumanBatter>(desc);
    if (b == nullptr) return nullptr;
    b->extra = desc.extra;
    Link(b);
    return b;
}

MGBattingHumanPitcher* MGBattingHumanSet::AddPitcher(const MGBattingHumanDesc& desc) {
    MGBattingHumanPitcher* p = MakeBattingHuman<MGBattingHumanPitcher>(desc);
    if (p != nullptr) Link(p);
    return p;
}

MGBattingHumanCheerTamsel* MGBattingHumanSet::AddCheerTamsel(const MGBattingHumanDesc& desc) {
    MGBattingHumanCheerTamsel* c = MakeBattingHuman<MGBattingHumanCheerTamsel>(desc);
    if (c == nullptr) return nullptr;
    c->PlayMotionNow(c->PickCheer());
    Link(c);
    return c;
}

void MGBattingHumanSet::Update(float step) {
    // A member may not leave the set from its own update, so the list is walked as it stands.
    for (MGBattingHuman* h : m_members) h->Update(step);
}

void MGBattingHumanSet::UpdateHeldObjects() {
    for (MGBattingHuman* h : m_members) h->UpdateHeldObject();
}
