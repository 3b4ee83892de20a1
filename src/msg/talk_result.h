// The talk result flags that the message player sets. Minimal for now: no message player sets them yet;
// they hold what was last set and cleared.
#pragma once

inline bool g_TalkResultFlags[3] = {};

inline bool GetTalkResultFlagA() { return g_TalkResultFlags[0]; }
inline bool GetTalkResultFlagB() { return g_TalkResultFlags[1]; }
inline void ClearTalkResultFlagA() { g_TalkResultFlags[0] = false; }
inline void ClearTalkResultFlagB() { g_TalkResultFlags[1] = false; }
inline void ClearTalkResultFlagC() { g_TalkResultFlags[2] = false; }
