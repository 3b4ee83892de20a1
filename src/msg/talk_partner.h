// The running talk's partner, for the characters that step aside when a talk starts. Minimal for now: the
// talk scripts are not built; the partner and its interest state are what the talk code (or a test) set.
#pragma once

#include <cstdint>

class Entity;

inline Entity* TalkPartnerStandIn = nullptr;
inline int32_t TalkPartnerInterestStateStandIn = 3;
// The partner entity of the running talk, or null.
inline Entity* FindTalkEntity() { return TalkPartnerStandIn; }
inline int32_t GetTalkPartnerInterestState() { return TalkPartnerInterestStateStandIn; }
