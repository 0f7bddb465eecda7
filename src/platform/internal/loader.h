// Background loading. With background loading off a job runs before
// LoaderSubmit returns; with it on, the job runs on the loader thread (or,
// on the headless platform with manual loading, when the host says so).
#pragma once

#include <functional>

void LoaderSetBackground(bool on);
bool LoaderBackground();
void LoaderSubmit(std::function<void()> job);
int LoaderPendingCount();
// Headless only: keep submitted jobs until LoaderRunPending.
void LoaderSetManual(bool manual);
void LoaderRunPending();
// Waits for running jobs and ends the thread (StopPlatform, reset).
void LoaderShutdown();
