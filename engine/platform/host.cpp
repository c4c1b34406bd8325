#include "engine/platform/host.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#if defined(__linux__)
#include <sched.h>
#endif

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#endif

#if defined(STOPLINE_COMPACT_ALLOCATOR)
#include <mimalloc.h>
#endif

namespace engine {

#if defined(__EMSCRIPTEN__)
namespace {
struct HostLoop {
  std::function<bool()> frame;
  std::function<int()> finish;
};

void hostFrame(void* arg) {
  auto* loop = static_cast<HostLoop*>(arg);
  if (loop->frame()) return;
  emscripten_cancel_main_loop();
  const int code = loop->finish();
  delete loop;
  // The page reads the result from here (tests wait for it).
  EM_ASM({ if (Module.onGameExit) Module.onGameExit($0); }, code);
}
}  // namespace

int runMainLoop(std::function<bool()> frame, std::function<int()> finish) {
  auto* loop = new HostLoop{std::move(frame), std::move(finish)};
  // 0 frames per second: driven by the page's animation frames. Not simulating
  // an endless loop: main returns and the runtime stays for the frames.
  emscripten_set_main_loop_arg(hostFrame, loop, 0, 0);
  return 0;
}

void persistFiles() {
  EM_ASM({ if (Module.persistFiles) Module.persistFiles(); });
}

// The page's clock starts at 0 when it is opened.
double hostSecondsSinceOpen() { return emscripten_get_now() / 1000.0; }
#else
int runMainLoop(std::function<bool()> frame, std::function<int()> finish) {
  while (frame()) {
  }
  return finish();
}

void persistFiles() {}

double hostSecondsSinceOpen() { return -1.0; }
#endif

namespace {
unsigned countCores() {
  unsigned cores = std::max(1u, std::thread::hardware_concurrency());
#if defined(__linux__)
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof(set), &set) == 0) cores = std::min(cores, unsigned(std::max(1, CPU_COUNT(&set))));
  // "QUOTA PERIOD" in microseconds, or "max PERIOD" without a quota.
  std::ifstream quota("/sys/fs/cgroup/cpu.max");
  std::string q;
  double period = 0;
  if (quota >> q >> period && q != "max" && period > 0) {
    const double share = std::atof(q.c_str()) / period;
    if (share > 0) cores = std::min(cores, unsigned(std::max(1.0, std::ceil(share))));
  }
#endif
  return cores;
}
}  // namespace

const char* memoryAllocator() {
#if defined(STOPLINE_COMPACT_ALLOCATOR)
  // Asked of a block from plain new: a library loaded ahead of it could still take malloc.
  const auto probe = std::make_unique<char>();
  return mi_is_in_heap_region(probe.get()) ? "mimalloc" : "system";
#else
  return "system";
#endif
}

unsigned hostCores() {
  static const unsigned cores = countCores();  // the host does not change under a running game
  return cores;
}

}  // namespace engine
