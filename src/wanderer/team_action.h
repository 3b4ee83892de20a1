// Teams: passers-by that act together (a couple, a crowd, a queue, the onlookers at a wall ...). A team is a
// subject with observers, one per taking-part human; a chip writes its team's event word and notifies, and
// each observer calls the callbacks its chip registered. CActionTeam (action 39) gives the teams their ids,
// finds them, steps them and deletes removed teams at its next update.
#pragma once

#include <cstdint>
#include <map>

#include "src/action/action_base.h"

class Human;
class CActionTeam;

constexpr int32_t kTeamActionId = 39;
constexpr int32_t kTeamKindCount = 13;       // kinds 0-12
constexpr int32_t kTeamRemovedList = 14;     // removed teams wait here for the next update
constexpr int32_t kTeamListCount = 15;
constexpr uint32_t kTeamSerialCount = 255;  // serials 0-254
constexpr uint8_t kTeamSerialInUse = 255;
constexpr uint8_t kTeamSerialNone = 255;    // the free-serial head when every serial is in use
constexpr uint32_t kTeamSelfDeleting = 0x80000000u;
constexpr uint32_t kTeamNoId = 0xFFFFFFFFu;

class TeamSubjectBase;

// A callback a chip registered on its observer: called with the observer's team.
struct TeamCallback {
    TeamCallback* next = nullptr;  // the next older registration
    void (*function)(void* context, TeamSubjectBase* team) = nullptr;
    void* context = nullptr;
};

// A taking-part human's membership. The chip that joined owns it and gives it back through LeaveTeam.
class TeamObserverBase {
public:
    virtual ~TeamObserverBase();
    // Makes the human the current chip owner and calls the callbacks, oldest registration first. A
    // callback may leave the team (its chip ends): the callbacks after it are then not called and the
    // membership is deleted once the notification is over.
    virtual void Notify(TeamSubjectBase* subject);

    // Pushes a callback at the head of the chain.
    void AddCallback(void (*function)(void*, TeamSubjectBase*), void* context);
    // Drops every callback bound to the context (inside a notification they are only silenced and go
    // when it is over).
    void RemoveCallbacks(void* context);

    TeamCallback* m_callbacks = nullptr;  // newest first
    int32_t m_notifying = 0;  // notifications of this membership under way (they may nest)
    bool m_left = false;      // left its team during a notification; deleted when the last one ends
    TeamObserverBase* m_next = nullptr;
    TeamObserverBase* m_previous = nullptr;
    TeamSubjectBase* m_subject = nullptr;  // null once the team is gone
    Human* m_human = nullptr;
};

// The part every team shares: id, kind list membership, observers.
class TeamSubjectBase {
public:
    virtual ~TeamSubjectBase();
    virtual void Update() {}
    virtual int64_t GetObserverCount() const { return m_observerCount; }
    // A fresh observer of this team's observer class.
    virtual TeamObserverBase* MakeObserver() = 0;

    // Notifies every observer whose human differs from the sender's (all with a null sender); the
    // sender's human is then the current chip owner again.
    // Whether the observer is one of this team's members now.
    bool IsMember(const TeamObserverBase* observer) const;
    void NotifyOthers(TeamObserverBase* sender);
    // The same, the sender included.
    void NotifyAll(TeamObserverBase* sender);
    // Links an observer at the tail and records this team in it.
    void AddObserver(TeamObserverBase* observer);
    // Unlinks and deletes the chip's observer and nulls its pointer; a self-deleting team without
    // observers is then removed. An observer whose team is gone is only deleted.
    static void RemoveObserver(TeamObserverBase*& observer);
    // The human of the n-th observer in joining order, or null.
    Human* ObserverHuman(int64_t n) const;
    TeamObserverBase* FirstObserver() const { return m_first; }
    TeamObserverBase* LastObserver() const { return m_last; }
    bool IsRemoved() const { return m_kind == kTeamRemovedList; }

    uint32_t m_id = kTeamNoId;
    int32_t m_kind = -1;
    int32_t m_expectedSize = 0;
    uint32_t m_flags = 0;
    TeamSubjectBase* m_kindNext = nullptr;
    TeamSubjectBase* m_kindPrevious = nullptr;
    CActionTeam* m_owner = nullptr;
    TeamObserverBase* m_first = nullptr;
    TeamObserverBase* m_last = nullptr;
    int64_t m_observerCount = 0;
    TeamObserverBase* m_lastSender = nullptr;

protected:
    void Notify(TeamObserverBase* sender, bool includeSender);
    // Every observer forgets this team (it is being deleted).
    void DetachObservers();
    friend class CActionTeam;
};

// A team of kind T with its observer class O.
template <class T, int32_t Kind>
class TeamSubject : public TeamSubjectBase {
public:
    static constexpr int32_t kKind = Kind;
};

template <class T>
class TeamObserver : public TeamObserverBase {
public:
    T* Team() const { return static_cast<T*>(m_subject); }
};

// The teams whose only state is their event word.
#define ZELK_EVENT_TEAM(Subject, Observer, Kind)                                  \
    class Subject;                                                                \
    class Observer : public TeamObserver<Subject> {};                             \
    class Subject : public TeamSubject<Subject, Kind> {                           \
    public:                                                                       \
        using ObserverType = Observer;                                            \
        TeamObserverBase* MakeObserver() override { return new Observer; }        \
        int32_t m_event = 0;                                                      \
    };
ZELK_EVENT_TEAM(TeamSigning, CommuSigning, 1)
ZELK_EVENT_TEAM(TeamBarking, CommuBarking, 2)
ZELK_EVENT_TEAM(TeamCouple, CommuCouple, 3)
ZELK_EVENT_TEAM(TeamSmoking, CommuSmoking, 4)
ZELK_EVENT_TEAM(TeamGroup, CommuGroup, 7)
ZELK_EVENT_TEAM(TeamLine, CommuLine, 12)
#undef ZELK_EVENT_TEAM

// The survival tag's hunters: the event word (0 show the map icon, 1 leave, 2 caught) and, after it, the
// index of the hunter that made the catch.
class TeamHunter;
class CommuHunter : public TeamObserver<TeamHunter> {};
class TeamHunter : public TeamSubject<TeamHunter, 10> {
public:
    using ObserverType = CommuHunter;
    TeamObserverBase* MakeObserver() override { return new CommuHunter; }
    int32_t m_event = 0;
    int32_t m_catcherIndex = -1;
};

// The broker pair's team: the event word and the two brokers as the walking broker learns of them.
class TeamBroker;
class CommuBroker : public TeamObserver<TeamBroker> {};
class TeamBroker : public TeamSubject<TeamBroker, 0> {
public:
    using ObserverType = CommuBroker;
    TeamObserverBase* MakeObserver() override { return new CommuBroker; }
    int32_t m_event = 0;
    Human* m_waitingBroker = nullptr;
    Human* m_walkingBroker = nullptr;
};

// A date or a crowd gathering at an interest: the team its leader forms next (couple or group) and the
// ready word its leader sets.
class TeamDate;
class CommuDate : public TeamObserver<TeamDate> {};
class TeamDate : public TeamSubject<TeamDate, 5> {
public:
    using ObserverType = CommuDate;
    TeamObserverBase* MakeObserver() override { return new CommuDate; }
    int32_t m_event = 0;
    int32_t m_nextTeamId = -1;
    int32_t m_ready = 0;
};
class TeamCrowd;
class CommuCrowd : public TeamObserver<TeamCrowd> {};
class TeamCrowd : public TeamSubject<TeamCrowd, 6> {
public:
    using ObserverType = CommuCrowd;
    TeamObserverBase* MakeObserver() override { return new CommuCrowd; }
    int32_t m_event = 0;
    int32_t m_nextTeamId = -1;
    int32_t m_ready = 0;
};
class TeamPoliceCheckup;
class CommuPoliceCheckup : public TeamObserver<TeamPoliceCheckup> {};
class TeamPoliceCheckup : public TeamSubject<TeamPoliceCheckup, 11> {
public:
    using ObserverType = CommuPoliceCheckup;
    TeamObserverBase* MakeObserver() override { return new CommuPoliceCheckup; }
    int32_t m_event = 5;
    void* m_pointer = nullptr;
};

class CActionTeam final : public CActionBase {
public:
    CActionTeam(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionTeam() override;

    // Steps every live team in kind order, then deletes the removed ones.
    void Update() override;

    // Makes and registers a team of kind T; null when all 255 serials are in use.
    template <class T>
    T* CreateTeam(int32_t expectedSize, bool selfDeleting) {
        if (m_liveCount >= kTeamSerialCount) return nullptr;
        T* team = new T;
        Register(team, T::kKind);
        team->m_expectedSize = expectedSize;
        if (selfDeleting) team->m_flags |= kTeamSelfDeleting;
        return team;
    }
    // Joins the human to team `id` of kind T (-1: the oldest live team of the kind). Null when the id
    // names no live team of that kind.
    template <class T>
    typename T::ObserverType* JoinTeam(Human* human, int32_t id) {
        TeamSubjectBase* team = id == -1 ? m_lists[T::kKind].first : FindTeam(uint32_t(id));
        if (team == nullptr || team->m_kind != T::kKind) return nullptr;
        auto* observer = static_cast<typename T::ObserverType*>(team->MakeObserver());
        observer->m_human = human;
        team->AddObserver(observer);
        return observer;
    }
    // The n-th live team of kind T in creation order.
    template <class T>
    T* GetTeam(int64_t n) {
        TeamSubjectBase* team = m_lists[T::kKind].first;
        for (; team != nullptr && n > 0; --n) team = team->m_kindNext;
        return static_cast<T*>(team);
    }
    // A live team by id, checked against the kind; null otherwise.
    template <class T>
    T* Find(int32_t id) {
        TeamSubjectBase* team = FindTeam(uint32_t(id));
        return team != nullptr && team->m_kind == T::kKind ? static_cast<T*>(team) : nullptr;
    }

    void Register(TeamSubjectBase* team, int32_t kind);
    TeamSubjectBase* FindTeam(uint32_t id) const;
    // Frees the serial, forgets the id and moves the team to the removed list. A removed team stays
    // readable until the next update.
    void Remove(TeamSubjectBase* team);
    void RemoveById(uint32_t id);

    uint64_t LiveCount() const { return m_liveCount; }
    int64_t ListCount(int32_t list) const { return list >= 0 && list < kTeamListCount ? m_lists[list].count : 0; }

private:
    struct KindList {
        TeamSubjectBase* first = nullptr;
        TeamSubjectBase* last = nullptr;
        int64_t count = 0;
    };
    void LinkTail(int32_t list, TeamSubjectBase* team);
    void Unlink(int32_t list, TeamSubjectBase* team);
    void DeleteRemoved();

    std::map<uint32_t, TeamSubjectBase*> m_ids;
    KindList m_lists[kTeamListCount];
    uint8_t m_serials[kTeamSerialCount] = {};
    uint8_t m_serialHead = 0;
    uint64_t m_liveCount = 0;
};

// The team action, when the action manager holds it.
CActionTeam* GetTeamAction();

// Gives the chip's membership back (see TeamSubjectBase::RemoveObserver).
inline void LeaveTeam(TeamObserverBase*& observer) { TeamSubjectBase::RemoveObserver(observer); }
template <class O>
void LeaveTeam(O*& observer) {
    TeamObserverBase* base = observer;
    TeamSubjectBase::RemoveObserver(base);
    observer = nullptr;
}
