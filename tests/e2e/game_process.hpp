#pragma once
// Runs the built game as a child process and collects what it prints, and reads
// the settings file it leaves behind. A run that logs an error-level line fails the
// test unless the test expects errors.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

extern char** environ;

namespace e2e {

struct GameRun {
  // It also stays -1 when the pipes or the process could not be created, or when a signal ended
  // the game.
  int exitCode = -1;  // -1: killed after the time limit
  std::string out;    // stdout
  std::string err;    // stderr
};

// The error-level lines of a log.
inline std::vector<std::string> errorLines(const std::string& log) {
  std::vector<std::string> lines;
  for (size_t at = 0; at < log.size();) {
    size_t end = log.find('\n', at);
    if (end == std::string::npos) end = log.size();
    if (log.compare(at, 8, "[error] ") == 0) lines.push_back(log.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

enum class Errors { fail, expected };

inline std::string gameBinary() {
  // A variable that is set but empty counts as unset, so the compiled-in folder is used.
  const char* dir = std::getenv("STOPLINE_BIN_DIR");
  return std::string(dir && *dir ? dir : STOPLINE_BIN_DIR) + "/stopline";
}

// The game with `args`, extra environment entries `env` ("NAME=value"), killed
// after `limitSeconds` of wall time.
inline GameRun runGame(const std::vector<std::string>& args, double limitSeconds,
                       const std::vector<std::string>& env = {}, Errors errors = Errors::fail) {
  GameRun run;
  int outPipe[2], errPipe[2];
  if (pipe(outPipe) != 0 || pipe(errPipe) != 0) return run;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, outPipe[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&fa, errPipe[1], STDERR_FILENO);
  for (int fd : {outPipe[0], outPipe[1], errPipe[0], errPipe[1]}) posix_spawn_file_actions_addclose(&fa, fd);
  const std::string exe = gameBinary();
  std::vector<std::string> all{exe};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> envStrings;
  for (char** e = environ; *e; ++e) envStrings.emplace_back(*e);
  envStrings.insert(envStrings.end(), env.begin(), env.end());
  std::vector<char*> envp;
  for (auto& e : envStrings) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, exe.c_str(), &fa, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&fa);
  close(outPipe[1]);
  close(errPipe[1]);
  if (rc != 0) {
    close(outPipe[0]);
    close(errPipe[0]);
    run.err = "could not start " + exe;
    return run;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(limitSeconds);
  pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
  std::string* sinks[2] = {&run.out, &run.err};
  int open = 2;
  bool killed = false;
  while (open > 0) {
    if (std::chrono::steady_clock::now() > deadline && !killed) {
      kill(pid, SIGKILL);
      killed = true;
    }
    if (poll(fds, 2, 200) <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buf[4096];
      const ssize_t n = read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        sinks[i]->append(buf, static_cast<size_t>(n));
      } else {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
  }
  int status = 0;
  waitpid(pid, &status, 0);
  run.exitCode = !killed && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  if (errors == Errors::fail)
    for (const std::string& line : errorLines(run.err)) ADD_FAILURE() << "the game logged: " << line;
  return run;
}

// The stored values of a settings file (version 1: {"version", "values"}).
inline nlohmann::json storedValues(const std::filesystem::path& file) {
  std::ifstream in(file);
  if (!in) return nlohmann::json::object();
  // With exceptions turned off, malformed text gives a discarded value, which ends up as an empty
  // object like a missing file.
  nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
  if (j.is_discarded() || !j.contains("values")) return nlohmann::json::object();
  return j["values"];
}

// A fresh folder for one test's files, removed with the object.
struct TempDir {
  std::filesystem::path path;
  explicit TempDir(const std::string& name) {
    path = std::filesystem::temp_directory_path() / ("stopline_e2e_" + name + "_" + std::to_string(getpid()));
    // The process id keeps concurrent test processes apart; clearing first removes leftovers from
    // an earlier process with the same id.
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
  }
  ~TempDir() { std::filesystem::remove_all(path); }
};

}  // namespace e2e
