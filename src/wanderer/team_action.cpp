/*
 * Passes events between the members of a team and manages the teams' ids and lifetimes. A chip's
 * notification goes from the team through a snapshot of its members to each member's callback
 * chain, and callbacks may leave the team or drop callbacks while it runs. Two deferrals make that
 * work: a membership in use is deleted by its own outermost notification, and a removed team is
 * parked on a list until the action's update or destructor deletes it. Both ends of a membership
 * are linked, so either the team or the member can go first.
 */
#include "src/wanderer/team_action.h"

#include <iterator>
#include <vector>

#include "src/action/action_manager.h"
#include "src/human.h"
#include "src/wanderer/ai_chip.h"

// The cast also yields null when the action found under this id is not a team action, so callers
// have one null check for every case.
CActionTeam* GetTeamAction() {
    if (g_pActionManager == nullptr) return nullptr;
    return dynamic_cast<CActionTeam*>(g_pActionManager->GetById(kTeamActionId));
}

// ---- observers

TeamObserverBase::~TeamObserverBase() {
    while (m_callbacks != nullptr) {
        TeamCallback* next = m_callbacks->next;
        delete m_callbacks;
        m_callbacks = next;
    }
}

// A callback added while a notification runs is not in the array that notification walks, so it is
// first called by the next one.
void TeamObserverBase::AddCallback(void (*function)(void*, TeamSubjectBase*), void* context) {
    auto* callback = new TeamCallback;
    callback->function = function;
    callback->context = context;
    callback->next = m_callbacks;
    m_callbacks = callback;
}

// Walking by the address of the link lets the head and inner entries be unlinked alike.
void TeamObserverBase::RemoveCallbacks(void* context) {
    TeamCallback** link = &m_callbacks;
    while (*link != nullptr) {
        if ((*link)->context == context) {
            TeamCallback* gone = *link;
            if (m_notifying > 0) {
                // A notification holds the chain: silence the entry now, drop it afterwards.
                gone->function = nullptr;
                // With its context cleared, the entry no longer matches a later removal for the
                // same chip.
                gone->context = nullptr;
                link = &gone->next;
                continue;
            }
            *link = gone->next;
            delete gone;
        } else {
            link = &(*link)->next;
        }
    }
}

// Notifications can nest when a callback triggers another one on the same membership. The counter
// goes 1, 2, 1, 0, and only the step to 0 may free entries or the membership, because outer levels
// still hold pointers to them.
void TeamObserverBase::Notify(TeamSubjectBase* subject) {
    AIChipRunner::SetCurrentOwner(m_human);
    // Oldest registration first: the chain is newest first, so collect it and walk it backwards.
    // Members have a callback or two: those stay on the stack, a longer chain takes the heap.
    size_t count = 0;
    for (TeamCallback* c = m_callbacks; c != nullptr; c = c->next) ++count;
    TeamCallback* local[16];
    std::vector<TeamCallback*> more;
    TeamCallback** chain = local;
    if (count > std::size(local)) {
        more.resize(count);
        chain = more.data();
    }
    size_t n = 0;
    for (TeamCallback* c = m_callbacks; c != nullptr; c = c->next) chain[n++] = c;
    ++m_notifying;
    // The entry is read again at its turn, so a callback silenced by an earlier one is skipped.
    // Leaving the team ends the loop at once.
    for (size_t i = n; i-- > 0 && !m_left;) {
        TeamCallback* c = chain[i];
        if (c->function != nullptr) c->function(c->context, subject);
    }
    if (--m_notifying > 0) return;
    if (m_left) {
        // Nothing may touch this object afterwards; callers must not use the observer after Notify
        // returns.
        delete this;
        return;
    }
    // Outermost level: unlink the entries silenced during the walk.
    TeamCallback** link = &m_callbacks;
    while (*link != nullptr) {
        if ((*link)->function == nullptr) {
            TeamCallback* gone = *link;
            *link = gone->next;
            delete gone;
        } else {
            link = &(*link)->next;
        }
    }
}

// ---- subjects

TeamSubjectBase::~TeamSubjectBase() { DetachObservers(); }

// The observers are not deleted here, since the chips own them. A null subject is what tells
// RemoveObserver to skip the unlinking.
void TeamSubjectBase::DetachObservers() {
    for (TeamObserverBase* o = m_first; o != nullptr;) {
        TeamObserverBase* next = o->m_next;
        o->m_subject = nullptr;
        o->m_next = o->m_previous = nullptr;
        o = next;
    }
    m_first = m_last = nullptr;
    m_observerCount = 0;
}

void TeamSubjectBase::AddObserver(TeamObserverBase* observer) {
    observer->m_previous = m_last;
    observer->m_next = nullptr;
    if (m_last != nullptr)
        m_last->m_next = observer;
    else
        m_first = observer;
    m_last = observer;
    ++m_observerCount;
    observer->m_subject = this;
}

void TeamSubjectBase::RemoveObserver(TeamObserverBase*& observer) {
    if (observer == nullptr) return;
    TeamSubjectBase* team = observer->m_subject;
    if (team != nullptr) {
        if (observer->m_previous != nullptr)
            observer->m_previous->m_next = observer->m_next;
        else
            team->m_first = observer->m_next;
        if (observer->m_next != nullptr)
            observer->m_next->m_previous = observer->m_previous;
        else
            team->m_last = observer->m_previous;
        --team->m_observerCount;
        // The last sender is a bare pointer, so it is cleared before the membership can be
        // deleted.
        if (team->m_lastSender == observer) team->m_lastSender = nullptr;
    }
    observer->m_subject = nullptr;
    observer->m_next = observer->m_previous = nullptr;
    // Leaving from inside one of its own callbacks: the notification still walks this membership and
    // deletes it when it is over.
    if (observer->m_notifying > 0)
        observer->m_left = true;
    else
        delete observer;
    // The team check comes last, when the count already excludes this member. Remove only parks
    // the team, so a notification of it further up the stack can go on reading it.
    observer = nullptr;
    if (team != nullptr && (team->m_flags & kTeamSelfDeleting) != 0 && team->m_observerCount == 0 &&
        team->m_owner != nullptr)
        team->m_owner->Remove(team);
}

// Counts from 0: with two members, 0 and 1 give their humans and 2 gives null.
Human* TeamSubjectBase::ObserverHuman(int64_t n) const {
    TeamObserverBase* o = m_first;
    for (; o != nullptr && n > 0; --n) o = o->m_next;
    return o != nullptr ? o->m_human : nullptr;
}

void TeamSubjectBase::Notify(TeamObserverBase* sender, bool includeSender) {
    m_lastSender = sender;
    // Read before any callback runs, because the sender's membership may be deleted by the time it
    // is needed again.
    Human* senderHuman = sender != nullptr ? sender->m_human : nullptr;
    // A callback may make any member leave (not only its own): notify over a snapshot and skip those
    // that are no longer members when their turn comes.
    std::vector<TeamObserverBase*> snapshot;
    snapshot.reserve(size_t(m_observerCount > 0 ? m_observerCount : 0));
    for (TeamObserverBase* o = m_first; o != nullptr; o = o->m_next) snapshot.push_back(o);
    for (TeamObserverBase* o : snapshot) {
        // IsMember compares addresses without dereferencing the snapshot entry, which may already
        // be deleted.
        if (!IsMember(o)) continue;
        // Compares humans, not memberships, so a second membership of the sender's human is
        // skipped too.
        if (!includeSender && sender != nullptr && o->m_human == senderHuman) continue;
        o->Notify(this);
    }
    if (sender != nullptr) AIChipRunner::SetCurrentOwner(senderHuman);
}

bool TeamSubjectBase::IsMember(const TeamObserverBase* observer) const {
    for (const TeamObserverBase* m = m_first; m != nullptr; m = m->m_next)
        if (m == observer) return true;
    return false;
}

void TeamSubjectBase::NotifyOthers(TeamObserverBase* sender) { Notify(sender, false); }
void TeamSubjectBase::NotifyAll(TeamObserverBase* sender) { Notify(sender, true); }

// ---- CActionTeam

CActionTeam::CActionTeam(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionBase(id, priority, heapCategory, parentId) {
    // Serials are handed out 0, 1, 2 ... and a freed one is reused first.
    for (uint32_t s = 0; s + 1 < kTeamSerialCount; ++s) m_serials[s] = uint8_t(s + 1);
    // m_serials is a free list threaded through the array: a free slot holds the next free serial,
    // and the last one holds the end mark.
    m_serials[kTeamSerialCount - 1] = kTeamSerialNone;
}

// Each Remove erases one id, which ends the loop; the teams are then deleted from the removed
// list.
CActionTeam::~CActionTeam() {
    while (!m_ids.empty()) Remove(m_ids.begin()->second);
    DeleteRemoved();
}

void CActionTeam::LinkTail(int32_t list, TeamSubjectBase* team) {
    KindList& l = m_lists[list];
    team->m_kindPrevious = l.last;
    team->m_kindNext = nullptr;
    if (l.last != nullptr)
        l.last->m_kindNext = team;
    else
        l.first = team;
    l.last = team;
    ++l.count;
}

void CActionTeam::Unlink(int32_t list, TeamSubjectBase* team) {
    KindList& l = m_lists[list];
    if (team->m_kindPrevious != nullptr)
        team->m_kindPrevious->m_kindNext = team->m_kindNext;
    else
        l.first = team->m_kindNext;
    if (team->m_kindNext != nullptr)
        team->m_kindNext->m_kindPrevious = team->m_kindPrevious;
    else
        l.last = team->m_kindPrevious;
    team->m_kindNext = team->m_kindPrevious = nullptr;
    --l.count;
}

// A refused team keeps its kind of -1 and has no owner, so Remove ignores it.
void CActionTeam::Register(TeamSubjectBase* team, int32_t kind) {
    if (team == nullptr || kind < 0 || kind >= kTeamKindCount || m_liveCount >= kTeamSerialCount ||
        m_serialHead == kTeamSerialNone)
        return;
    team->m_kind = kind;
    team->m_owner = this;
    LinkTail(kind, team);
    const uint8_t serial = m_serialHead;
    m_serialHead = m_serials[serial];
    m_serials[serial] = kTeamSerialInUse;
    ++m_liveCount;
    // The kind sits above the low 16 bits and the serial in the low byte: kind 10 with serial 3
    // gives 0xA0003. Ids are thus unique among live teams, but a reused serial brings an old id
    // back.
    team->m_id = (uint32_t(kind) << 16) | serial;
    m_ids[team->m_id] = team;
}

TeamSubjectBase* CActionTeam::FindTeam(uint32_t id) const {
    auto it = m_ids.find(id);
    return it != m_ids.end() ? it->second : nullptr;
}

// A second call on the same team does nothing, as its kind is then 14 and fails the range check;
// otherwise its serial would be freed twice.
void CActionTeam::Remove(TeamSubjectBase* team) {
    if (team == nullptr || team->m_owner != this || team->m_kind < 0 || team->m_kind >= kTeamKindCount) return;
    const uint8_t serial = uint8_t(team->m_id & 0xFF);
    m_serials[serial] = m_serialHead;
    m_serialHead = serial;
    --m_liveCount;
    m_ids.erase(team->m_id);
    // Must precede the change of kind, which names the list the team is still linked in.
    Unlink(team->m_kind, team);
    team->m_kind = kTeamRemovedList;
    LinkTail(kTeamRemovedList, team);
}

void CActionTeam::RemoveById(uint32_t id) { Remove(FindTeam(id)); }

void CActionTeam::DeleteRemoved() {
    while (TeamSubjectBase* team = m_lists[kTeamRemovedList].first) {
        Unlink(kTeamRemovedList, team);
        // Members that never left keep a pointer to this team: they learn that it is gone, so their
        // later leaving only deletes their own membership.
        delete team;
    }
}

void CActionTeam::Update() {
    for (int32_t kind = 0; kind < kTeamKindCount; ++kind) {
        for (TeamSubjectBase* team = m_lists[kind].first; team != nullptr;) {
            // Read before the step: a team that removes itself in Update is relinked into the
            // removed list, and its next pointer no longer leads through this kind.
            TeamSubjectBase* next = team->m_kindNext;
            team->Update();
            team = next;
        }
    }
    DeleteRemoved();
}
