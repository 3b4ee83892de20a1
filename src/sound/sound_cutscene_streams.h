// Bringing the BGM and voice streams, then the adventure-voice stream, back to the configuration they had
// before a cut-scene. Minimal for now: the stream categories keep no saved configuration (sound and movie:
// the cut-scene's stream category switch), so nothing was touched and there is nothing to bring back.
#pragma once

inline void RestoreBgmAndVoiceStreams() {}
inline void RestoreAdventureVoiceStream() {}
