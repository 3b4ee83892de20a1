// The motion system's services to the human entity: its human motion and its "MotionModule".
#pragma once

// Installs the services the human entity creates its motion and motion module with (idempotent).
void InstallHumanMotionServices();

