// Where the sound kit finds the stream files the ports name: through the engine's file layer (loose
// files and mounted archives alike).
#pragma once

// Hands the kit the routine that opens a stream file by its path and reads its header. Idempotent.
void InstallStreamFileSource();
