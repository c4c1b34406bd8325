/*
 * Keeps a table of makers and a cache of the clips they made, both under one mutex. A clip is
 * built on first request and shared by later ones. Redefining a name or changing the rate drops
 * cached clips, while whoever still holds one keeps it alive.
 */
#include "engine/audio/audio_clip.hpp"

namespace engine {

void ClipLibrary::define(const std::string& name, Maker make) {
  std::lock_guard lock(mutex_);
  makers_[name] = std::move(make);
  made_.erase(name);
}

bool ClipLibrary::defined(const std::string& name) const {
  std::lock_guard lock(mutex_);
  return makers_.count(name) > 0;
}

std::vector<std::string> ClipLibrary::names() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  for (const auto& [n, m] : makers_) out.push_back(n);
  return out;
}

std::shared_ptr<AudioClip> ClipLibrary::clip(const std::string& name) {
  std::lock_guard lock(mutex_);
  if (auto it = made_.find(name); it != made_.end()) return it->second;
  auto m = makers_.find(name);
  if (m == makers_.end() || !m->second) return nullptr;
  // The maker runs with the mutex held, and the mutex is not recursive, so a maker must not call
  // back into the library.
  std::shared_ptr<AudioClip> c = m->second(rate_);
  // A failed result is not cached, so the next request runs the maker again.
  if (!c || c->samples.empty() || c->sampleRate <= 0) return nullptr;
  c->name = name;
  made_[name] = c;
  return c;
}

void ClipLibrary::setSampleRate(int rate) {
  if (rate <= 0) return;
  std::lock_guard lock(mutex_);
  if (rate == rate_) return;
  rate_ = rate;
  made_.clear();
}

int ClipLibrary::sampleRate() const {
  std::lock_guard lock(mutex_);
  return rate_;
}

ClipLibrary& clipLibrary() {
  static ClipLibrary library;
  return library;
}

}  // namespace engine
