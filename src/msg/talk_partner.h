// The running talk's partner, for the characters that step aside when a talk starts: the person the player
// talks with (talk id 1, the talk's speaker), unless an owner has set TalkPartnerStandIn (worlds that run
// without the conversation action). The partner's interest state is not kept by the talk (nothing says which
// of the partner's values it is), so it is the value its owner sets, 3 (in the talk) by default.
#pragma once

#include <cstdint>

class Entity;

Entity* FindTalkEntity(int32_t id);
inline Entity* TalkPartnerStandIn = nullptr;
inline int32_t TalkPartnerInterestStateStandIn = 3;
// The partner entity of the running talk, or null.
inline Entity* FindTalkEntity() { return TalkPartnerStandIn != nullptr ? TalkPartnerStandIn : FindTalkEntity(1); }
inline int32_t GetTalkPartnerInterestState() { return TalkPartnerInterestStateStandIn; }
