// The motion system's services to the human entity: its human motion and its "MotionModule".
#pragma once

// Installs the services the human entity creates its motion and motion module with (idempotent).
void InstallHumanMotionServices();

// A camera cut: every active human of the registry's update list starts its requested motion at once, drops
// its blends and is drawn fully faded in, so nothing eases across the cut.
void ApplyAllHumanMotions();
