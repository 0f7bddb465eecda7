// Background loading: one worker thread that runs load jobs in the order
// they were submitted. The game's thread only submits and counts; the jobs
// write into fixed handle tables, so nothing moves under them.
#include <SDL.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

#include "platform/internal/audio.h"
#include "platform/internal/core.h"
#include "platform/internal/handles.h"
#include "platform/internal/loader.h"
#include "platform/platform.h"

namespace {

std::mutex loaderMutex;
std::condition_variable workArrived;  // the worker waits on this
std::condition_variable jobFinished;  // LoaderRunPending / shutdown wait on this
std::deque<std::function<void()>> queuedJobs;
int runningJobs = 0;  // taken from the queue, not yet finished
bool backgroundOn = false;
bool manualMode = false;  // headless: jobs wait for LoaderRunPending
bool stopWorker = false;
std::thread worker;

// A process that ends without StopPlatform (the display server went away,
// say, and Xlib calls exit) must neither die in std::thread's destructor of
// a running thread nor destroy the condition variable the worker sleeps
// on: stop the worker first, as StopPlatform would.
void StopWorkerAtExit() {
    if (!worker.joinable())
        return;
    if (worker.get_id() == std::this_thread::get_id()) {
        worker.detach();  // exit from inside a job: nothing to wait for
        return;
    }
    LoaderShutdown();
}

void WorkerMain();

void StartWorker() {
    static const bool atExitRegistered = (std::atexit(StopWorkerAtExit), true);
    (void)atExitRegistered;
    worker = std::thread(WorkerMain);
}

void RunJob(const std::function<void()>& job) {
    try {
        job();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "warning: a background load failed: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "warning: a background load failed\n");
    }
}

// Takes the front job and runs it with the lock released; the lock is held
// again on return. runningJobs counts it while it runs.
void RunFrontJob(std::unique_lock<std::mutex>& lock) {
    std::function<void()> job = std::move(queuedJobs.front());
    queuedJobs.pop_front();
    ++runningJobs;
    lock.unlock();
    RunJob(job);
    lock.lock();
    --runningJobs;
}

// Starts the worker when there is queued work for it and none is running.
void StartWorkerIfNeeded() {
    if (!manualMode && !queuedJobs.empty() && !worker.joinable()) {
        stopWorker = false;
        StartWorker();
    }
}

void WorkerMain() {
    std::unique_lock lock(loaderMutex);
    for (;;) {
        workArrived.wait(lock, [] { return stopWorker || (!manualMode && !queuedJobs.empty()); });
        if (stopWorker) {
            // SDL keeps error texts per thread and frees them only on request.
            SDL_TLSCleanup();
            return;
        }
        RunFrontJob(lock);
        jobFinished.notify_all();
    }
}

}  // namespace

void LoaderSetBackground(bool on) {
    std::lock_guard lock(loaderMutex);
    backgroundOn = on;
}

bool LoaderBackground() {
    std::lock_guard lock(loaderMutex);
    return backgroundOn;
}

void LoaderSubmit(std::function<void()> job) {
    std::unique_lock lock(loaderMutex);
    if (!backgroundOn) {
        lock.unlock();
        RunJob(job);
        return;
    }
    queuedJobs.push_back(std::move(job));
    StartWorkerIfNeeded();
    workArrived.notify_one();
}

int LoaderPendingCount() {
    std::lock_guard lock(loaderMutex);
    return int(queuedJobs.size()) + runningJobs;
}

void LoaderSetManual(bool manual) {
    std::lock_guard lock(loaderMutex);
    manualMode = manual;
    StartWorkerIfNeeded();
    workArrived.notify_one();
}

void LoaderRunPending() {
    std::unique_lock lock(loaderMutex);
    // A job the worker took before manual mode was switched on finishes
    // first, so the queue below runs strictly after it.
    jobFinished.wait(lock, [] { return runningJobs == 0; });
    for (;;) {
        if (!queuedJobs.empty()) {
            RunFrontJob(lock);
            continue;
        }
        // Without manual mode the worker may have taken some of them: every
        // load is done only when it is done with them too.
        if (runningJobs == 0)
            break;
        jobFinished.wait(lock);
    }
    jobFinished.notify_all();
}

void LoaderShutdown() {
    std::thread ending;
    {
        std::lock_guard lock(loaderMutex);
        stopWorker = true;
        // Jobs not yet started are dropped: their handles are about to go.
        queuedJobs.clear();
        ending = std::move(worker);
        workArrived.notify_all();
    }
    if (ending.joinable())
        ending.join();
    std::lock_guard lock(loaderMutex);
    stopWorker = false;
    runningJobs = 0;
    backgroundOn = false;
    manualMode = false;
}

// ---- The game's calls ------------------------------------------------------

int SetBackgroundLoading(int on) {
    LoaderSetBackground(on != 0);
    return 0;
}

int PendingLoadCount() { return LoaderPendingCount(); }

// 1 while the handle is still loading, 0 once its load has ended (also when
// it failed), -1 for a number that is no handle at all.
int IsStillLoading(int handle) {
    if (IsImageHandle(handle))
        return ImageStillLoading(handle);
    if (IsSoundHandle(handle))
        return SoundStillLoading(handle);
    if (IsFontHandle(handle) || IsFileHandle(handle))
        return 0;  // never loaded in the background
    return -1;
}
