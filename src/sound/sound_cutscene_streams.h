// Bringing the BGM and voice streams, then the adventure-voice stream, back to the configuration they had
// before a cut-scene. The one change a cut-scene makes to the streams, its switch of the stream
// configuration, is taken back by the cut-scene itself when it releases its resources; nothing else touches
// these streams, so there is nothing more to bring back.
#pragma once

inline void RestoreBgmAndVoiceStreams() {}
inline void RestoreAdventureVoiceStream() {}
