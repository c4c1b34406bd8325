#pragma once
// What the host the game runs in allows: a loop of its own or frames called
// by the host, threads or not, and whether written files last by themselves.
// A desktop has all three; a browser page calls our frames, has no threads
// without cross-origin isolation, and keeps files only once they are synced
// to its database.
#include <cstddef>
#include <functional>
#include <thread>
#include <vector>

namespace engine {

#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
inline constexpr bool kHostThreads = false;
#else
inline constexpr bool kHostThreads = true;
#endif

// Calls `frame` until it returns false, then `finish` once. On a desktop this
// returns finish's result after the last frame. In a browser the page calls
// `frame` once per display refresh and this returns 0 at once; `finish` then
// runs after the last frame (keep nothing the two use on the caller's stack).
int runMainLoop(std::function<bool()> frame, std::function<int()> finish);

// Makes the files written so far last past the page (no-op where files last
// anyway). The browser copies them to its database in one transaction, so a
// store replaced by rename is kept whole or not at all.
void persistFiles();

// Cores this process may keep busy at once, at least 1: what the host has,
// bounded by the process's CPU affinity and by its container's CPU quota.
unsigned hostCores();

// Runs `work` on this thread and on `threads - 1` more, until all are done.
template <class Work>
void sideBySide(size_t threads, Work& work) {
  std::vector<std::thread> helpers;
  for (size_t t = 1; t < threads; ++t) helpers.emplace_back(work);
  work();
  for (auto& h : helpers) h.join();
}

// The allocator behind new and malloc in this process: "mimalloc" where the
// build links it (it then serves every allocation), else "system".
const char* memoryAllocator();

// Seconds since the page was opened, for start-up timings; negative where the
// host does not count it (a desktop process reads its own start time).
double hostSecondsSinceOpen();

}  // namespace engine
