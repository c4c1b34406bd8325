/*
 * Runs the missions of every bus by starting one child process per bus and reading their standard
 * output through pipes in a single poll loop. The loop tops up the running children to a job
 * limit, passes ordinary lines straight on, and stores lines that begin with "RESULT " in the
 * child's record. Once all children have ended, the stored lines are printed in bus order, summed
 * into one SUMMARY line and turned into the exit code. Settings and logs live in a temporary
 * folder, which is removed only after the log tails have been read.
 */
#include "app/autopilot_all.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "missions/vehicle_prefab_names.hpp"

extern char** environ;

namespace fs = std::filesystem;

namespace {

struct Child {
  std::string bus;
  pid_t pid = -1;
  int out = -1;          // read end of its stdout
  std::string pending;   // a partial line
  std::vector<std::string> results;
  std::string logFile;
  // Exit code, or 128 plus the signal number; it stays 0 for a child that could not be started.
  int status = 0;
  bool running = false;
};

// Fills in pid, out and running only on success, so a failed start leaves the record out of the
// poll loop. The log path must already be set.
bool spawnChild(Child& c, const std::string& exe, const std::vector<std::string>& args) {
  int fds[2];
  if (pipe(fds) != 0) return false;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&fa, fds[0]);
  posix_spawn_file_actions_addclose(&fa, fds[1]);
  // The engine's log goes to a file per bus; it is shown when the child fails.
  posix_spawn_file_actions_addopen(&fa, STDERR_FILENO, c.logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // These pointers borrow from exe and args, which outlive the spawn call; the list must end in a
  // null pointer.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(exe.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const int rc = posix_spawn(&c.pid, exe.c_str(), &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  // The parent has to drop its write end, or read would not report end of file after the child
  // exits. Doing it before the next spawn also keeps later children from inheriting it.
  close(fds[1]);
  if (rc != 0) {
    close(fds[0]);
    return false;
  }
  c.out = fds[0];
  c.running = true;
  return true;
}

// Consumes the complete lines in pending and keeps a trailing fragment for the next read, unless
// flushAll is set. With "a\nRESULT x" pending and no flush, "a" is printed and "RESULT x" waits
// for its newline.
void takeLines(Child& c, bool flushAll) {
  size_t nl;
  while ((nl = c.pending.find('\n')) != std::string::npos || (flushAll && !c.pending.empty())) {
    std::string line = nl == std::string::npos ? c.pending : c.pending.substr(0, nl);
    c.pending.erase(0, nl == std::string::npos ? c.pending.size() : nl + 1);
    if (line.rfind("RESULT ", 0) == 0) {
      c.results.push_back(line);
    } else {
      std::printf("%s\n", line.c_str());
      std::fflush(stdout);
    }
  }
}

// Returns the text between " key=" and the next space, or an empty string if the key is absent.
// The leading space stops a key from matching the end of a longer one. For the last field find
// gives npos, and substr cuts the huge count at the line's end.
std::string field(const std::string& line, const std::string& key) {
  const std::string k = " " + key + "=";
  auto p = line.find(k);
  if (p == std::string::npos) return "";
  p += k.size();
  return line.substr(p, line.find(' ', p) - p);
}

std::string tail(const std::string& file, size_t lines) {
  std::ifstream in(file);
  std::vector<std::string> all;
  for (std::string l; std::getline(in, l);) all.push_back(l);
  std::string out;
  // Testing the size first avoids unsigned wrap-around: 20 lines with a limit of 15 start at index
  // 5, 10 lines start at 0.
  for (size_t i = all.size() > lines ? all.size() - lines : 0; i < all.size(); ++i) out += "    " + all[i] + "\n";
  return out;
}

}  // namespace

std::vector<std::string> allMissionsChildArgs(const AppOptions& opt, const std::string& bus,
                                              const std::string& settingsFile, const std::string& dataDir) {
  std::vector<std::string> a = {"--headless", "--all-missions", "--bus", bus, "--settings", settingsFile,
                                "--data-dir", dataDir};
  if (opt.keysOnly) a.push_back("--autopilot-keys");
  if (opt.noTraffic) a.push_back("--no-traffic");
  if (opt.quitAfter) {
    std::ostringstream q;
    q << *opt.quitAfter;
    a.insert(a.end(), {"--quit-after", q.str()});
  }
  return a;
}

int runAllMissions(const AppOptions& opt, const std::string& exe, const std::string& dataDir) {
  const auto wall0 = std::chrono::steady_clock::now();
  std::error_code ec;
  std::string tmpl = (fs::temp_directory_path(ec) / "stopline_all_XXXXXX").string();
  // mkdtemp replaces the X's in place, so tmpl holds the real folder name afterwards.
  if (!mkdtemp(tmpl.data())) {
    std::fprintf(stderr, "stopline: cannot make a folder for the fresh settings files\n");
    return 2;
  }
  const fs::path work = tmpl;

  std::vector<Child> children;
  for (VehiclePrefabNames b : allBuses()) {
    Child c;
    c.bus = vehiclePrefabName(b);
    c.logFile = (work / (c.bus + ".log")).string();
    children.push_back(std::move(c));
  }
  // One process per core, short of one for this one; each needs about 110 MB.
  const unsigned hw = std::max(1u, std::thread::hardware_concurrency());
  const long pages = sysconf(_SC_AVPHYS_PAGES), pageSize = sysconf(_SC_PAGESIZE);
  // Counts one job per 256 MiB of available memory, or 4 if the system does not tell.
  const size_t byMemory = pages > 0 && pageSize > 0 ? size_t(pages) * size_t(pageSize) / (256u << 20) : 4u;
  // With 8 cores and 2 GiB available, the smaller of 7 and 8 gives 7 jobs, further capped by the
  // number of buses.
  const size_t jobs = std::clamp<size_t>(std::min<size_t>(hw > 1 ? hw - 1 : 1, byMemory), 1, children.size());
  std::printf("[autopilot] every mission of %zu buses, %zu at a time\n", children.size(), jobs);
  std::fflush(stdout);

  size_t next = 0, running = 0;
  bool spawnFailed = false;
  while (next < children.size() || running > 0) {
    while (running < jobs && next < children.size()) {
      Child& c = children[next++];
      const std::string settings = (work / (c.bus + ".json")).string();
      if (spawnChild(c, exe, allMissionsChildArgs(opt, c.bus, settings, dataDir))) {
        ++running;
      } else {
        std::fprintf(stderr, "stopline: could not start the run of %s\n", c.bus.c_str());
        spawnFailed = true;
      }
    }
    std::vector<pollfd> fds;
    // Runs parallel to fds. The pointers stay valid because children no longer grows.
    std::vector<Child*> owners;
    for (Child& c : children)
      if (c.running) {
        fds.push_back({c.out, POLLIN, 0});
        owners.push_back(&c);
      }
    // Reached when every start failed; the inner loop has then used up all the buses, so the outer
    // one ends.
    if (fds.empty()) continue;
    if (poll(fds.data(), fds.size(), 1000) < 0) continue;
    for (size_t i = 0; i < fds.size(); ++i) {
      // A closed pipe may report POLLHUP without POLLIN, so it has to lead to the read as well.
      if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      Child& c = *owners[i];
      char buf[4096];
      // One read per round is enough: poll reports the pipe again while data remains.
      const ssize_t n = read(c.out, buf, sizeof buf);
      if (n > 0) {
        c.pending.append(buf, static_cast<size_t>(n));
        takeLines(c, false);
        continue;
      }
      // End of its output: collect the child.
      takeLines(c, true);
      close(c.out);
      int st = 0;
      // Reaps the child and blocks until it has really exited, since its output can end slightly
      // earlier.
      waitpid(c.pid, &st, 0);
      // A child killed by signal 11 gets 139, which the check after the loop treats as a crash.
      c.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + (WIFSIGNALED(st) ? WTERMSIG(st) : 0);
      c.running = false;
      --running;
    }
  }

  int complete = 0, total = 0, firstTryFailed = 0, busesFailed = 0;
  long errors = 0, redLights = 0, carContacts = 0;
  bool anyTimeout = false, anyBad = spawnFailed;
  double sim = 0.0;
  for (const Child& c : children) {
    for (const std::string& r : c.results) {
      std::printf("%s\n", r.c_str());
      ++total;
      const std::string st = field(r, "status");
      if (st == "complete") ++complete;
      else anyBad = true;
      if (st == "timeout") anyTimeout = true;
      // A mission that succeeded on its retry counts both here and as complete.
      if (field(r, "retried") == "1" || st == "failed" || st == "timeout") ++firstTryFailed;
      errors += std::atol(field(r, "errors").c_str());
      redLights += std::atol(field(r, "red_lights_run").c_str());
      carContacts += std::atol(field(r, "car_contacts").c_str());
      sim += std::atof(field(r, "sim_s").c_str());
    }
    // A bus that reported no mission at all (no catalogue, a crash before its first
    // result), crashed, or failed with every mission complete (an error logged outside
    // them) fails the run, whatever its exit code says.
    const bool allComplete = std::all_of(c.results.begin(), c.results.end(),
                                         [](const std::string& r) { return field(r, "status") == "complete"; });
    // Codes 1 and 3 are accepted only beside an incomplete mission, which has already marked the
    // run as bad. A bus that never started has no results and is counted here too.
    if (c.results.empty() || (c.status != 0 && c.status != 1 && c.status != 3) || (c.status != 0 && allComplete)) {
      anyBad = true;
      ++busesFailed;
      std::fprintf(stderr, "stopline: the run of %s ended with code %d after %zu RESULT lines; its log ends:\n%s",
                   c.bus.c_str(), c.status, c.results.size(), tail(c.logFile, 15).c_str());
    }
  }
  if (errors > 0) anyBad = true;
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
  std::printf("SUMMARY completed=%d/%d first_try_failed=%d buses_failed=%d/%zu errors=%ld red_lights_run=%ld "
              "car_contacts=%ld sim_s=%.1f wall_s=%.1f\n",
              complete, total, firstTryFailed, busesFailed, children.size(), errors, redLights, carContacts, sim, wall);
  std::fflush(stdout);
  fs::remove_all(work, ec);
  // A time-out takes precedence over the other failures.
  if (anyTimeout) return 3;
  return anyBad ? 1 : 0;
}
