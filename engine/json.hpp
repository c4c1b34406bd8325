#pragma once
// The engine's JSON value. Its objects keep their members in one array sorted by
// key instead of a tree of nodes: a city file holds 120,000 small objects (most
// with 2 to 6 members), and a tree costs an allocation per member to make, a
// pointer chase per member to walk and a free per member to drop. Members are
// still visited in key order, so what is written reads the same as before.
//
// Unlike a tree, adding or removing a member moves the others: a reference to a
// member does not outlive a change to its object.
#include <algorithm>
#include <compare>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <new>
#include <stdexcept>
#include <tuple>
#include <type_traits>
#include <utility>

#include <nlohmann/json.hpp>

namespace engine {

template <class Key, class T, class IgnoredLess = std::less<>,
          class Allocator = std::allocator<std::pair<const Key, T>>>
class FlatMap {
 public:
  using key_type = Key;
  using mapped_type = T;
  using value_type = std::pair<const Key, T>;
  using size_type = std::size_t;
  using difference_type = std::ptrdiff_t;
  using reference = value_type&;
  using const_reference = const value_type&;
  using iterator = value_type*;
  using const_iterator = const value_type*;
  using key_compare = std::less<>;
  using allocator_type = Allocator;

  FlatMap() noexcept = default;
  explicit FlatMap(const Allocator&) noexcept {}
  template <class It>
  FlatMap(It first, It last, const Allocator& = Allocator()) {
    if constexpr (std::is_base_of_v<std::forward_iterator_tag, typename std::iterator_traits<It>::iterator_category>)
      reserve(static_cast<size_type>(std::distance(first, last)));
    for (; first != last; ++first) insert(*first);
  }
  FlatMap(std::initializer_list<value_type> init, const Allocator& a = Allocator()) : FlatMap(init.begin(), init.end(), a) {}
  FlatMap(const FlatMap& o) {
    reserve(o.size_);
    for (const value_type& v : o) {
      new (data_ + size_) value_type(v);
      ++size_;
    }
  }
  FlatMap(FlatMap&& o) noexcept : data_(std::exchange(o.data_, nullptr)), size_(std::exchange(o.size_, 0)),
                                  cap_(std::exchange(o.cap_, 0)) {}
  FlatMap& operator=(const FlatMap& o) {
    if (this != &o) {
      FlatMap copy(o);
      swap(copy);
    }
    return *this;
  }
  FlatMap& operator=(FlatMap&& o) noexcept {
    if (this != &o) {
      FlatMap taken(std::move(o));
      swap(taken);
    }
    return *this;
  }
  ~FlatMap() {
    clear();
    if (data_) Allocator().deallocate(data_, cap_);
  }
  void swap(FlatMap& o) noexcept {
    std::swap(data_, o.data_);
    std::swap(size_, o.size_);
    std::swap(cap_, o.cap_);
  }

  iterator begin() noexcept { return data_; }
  iterator end() noexcept { return data_ + size_; }
  const_iterator begin() const noexcept { return data_; }
  const_iterator end() const noexcept { return data_ + size_; }
  const_iterator cbegin() const noexcept { return data_; }
  const_iterator cend() const noexcept { return data_ + size_; }
  size_type size() const noexcept { return size_; }
  size_type capacity() const noexcept { return cap_; }
  bool empty() const noexcept { return size_ == 0; }
  size_type max_size() const noexcept { return std::allocator_traits<Allocator>::max_size(Allocator()); }

  void clear() noexcept {
    std::destroy(data_, data_ + size_);
    size_ = 0;
  }
  void reserve(size_type n) {
    if (n > cap_) relocate(n);
  }

  template <class K>
  iterator find(const K& key) {
    const iterator at = lowerBound(key);
    return at != end() && !key_compare()(key, at->first) ? at : end();
  }
  template <class K>
  const_iterator find(const K& key) const {
    return const_cast<FlatMap*>(this)->find(key);
  }
  template <class K>
  size_type count(const K& key) const {
    return find(key) != end() ? 1 : 0;
  }
  template <class K>
  bool contains(const K& key) const {
    return find(key) != end();
  }
  template <class K>
  T& at(const K& key) {
    const iterator it = find(key);
    if (it == end()) throw std::out_of_range("key not found");
    return it->second;
  }
  template <class K>
  const T& at(const K& key) const {
    return const_cast<FlatMap*>(this)->at(key);
  }
  template <class K>
  T& operator[](K&& key) {
    return emplace(std::forward<K>(key), T()).first->second;
  }

  // Adds a member unless its key is there; a key past the last one (as written
  // files give them) is added at the end without a search.
  template <class K, class... Args>
  std::pair<iterator, bool> emplace(K&& key, Args&&... args) {
    iterator at = end();
    if (size_ && !key_compare()(data_[size_ - 1].first, key)) {
      at = lowerBound(key);
      if (!key_compare()(key, at->first)) return {at, false};
    }
    const size_type index = static_cast<size_type>(at - data_);
    if (index == size_ && size_ < cap_) {
      new (data_ + size_) value_type(std::piecewise_construct, std::forward_as_tuple(std::forward<K>(key)),
                                     std::forward_as_tuple(std::forward<Args>(args)...));
      ++size_;
      return {data_ + index, true};
    }
    // Made first, so arguments that point into this map are read before it moves.
    value_type made(std::piecewise_construct, std::forward_as_tuple(std::forward<K>(key)),
                    std::forward_as_tuple(std::forward<Args>(args)...));
    if (size_ == cap_) relocate(cap_ ? cap_ * 2 : 4);
    if (index == size_) {
      new (data_ + size_) value_type(std::move(made));
    } else {
      new (data_ + size_) value_type(std::move(data_[size_ - 1]));
      for (size_type i = size_ - 1; i > index; --i) replace(data_ + i, std::move(data_[i - 1]));
      replace(data_ + index, std::move(made));
    }
    ++size_;
    return {data_ + index, true};
  }
  std::pair<iterator, bool> insert(const value_type& v) { return emplace(v.first, v.second); }
  std::pair<iterator, bool> insert(value_type&& v) { return emplace(v.first, std::move(v.second)); }
  template <class It, class = typename std::iterator_traits<It>::iterator_category>
  void insert(It first, It last) {
    for (; first != last; ++first) insert(*first);
  }

  template <class K, class = std::enable_if_t<!std::is_convertible_v<K, const_iterator>>>
  size_type erase(const K& key) {
    const iterator it = find(key);
    if (it == end()) return 0;
    erase(it);
    return 1;
  }
  iterator erase(const_iterator pos) { return erase(pos, pos + 1); }
  iterator erase(const_iterator first, const_iterator last) {
    const iterator from = const_cast<iterator>(first);
    const auto gone = last - first;
    if (gone == 0) return from;
    for (iterator it = from; it + gone != end(); ++it) replace(it, std::move(it[gone]));
    std::destroy(end() - gone, end());
    size_ -= static_cast<size_type>(gone);
    return from;
  }

  friend bool operator==(const FlatMap& a, const FlatMap& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }
  friend bool operator<(const FlatMap& a, const FlatMap& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end());
  }
// Where the library orders its values with <=> (its own test, as its macros are
// gone once its header is read).
#if defined(__cpp_impl_three_way_comparison) && __cpp_impl_three_way_comparison >= 201907L && \
    defined(__cpp_lib_three_way_comparison) && __cpp_lib_three_way_comparison >= 201907L
  friend std::partial_ordering operator<=>(const FlatMap& a, const FlatMap& b) {
    for (size_type i = 0; i < a.size_ && i < b.size_; ++i) {
      if (const int byKey = a.data_[i].first.compare(b.data_[i].first); byKey != 0)
        return byKey < 0 ? std::partial_ordering::less : std::partial_ordering::greater;
      if (const auto byValue = a.data_[i].second <=> b.data_[i].second; byValue != 0) return byValue;
    }
    return a.size_ <=> b.size_;
  }
#endif

 private:
  template <class K>
  iterator lowerBound(const K& key) {
    return std::lower_bound(begin(), end(), key,
                            [](const value_type& v, const K& k) { return key_compare()(v.first, k); });
  }
  // The key is const, so members move by being made again in place.
  static void replace(value_type* at, value_type&& from) {
    at->~value_type();
    new (at) value_type(std::move(from));
  }
  void relocate(size_type capacity) {
    value_type* fresh = Allocator().allocate(capacity);
    for (size_type i = 0; i < size_; ++i) {
      new (fresh + i) value_type(std::move(data_[i]));
      data_[i].~value_type();
    }
    if (data_) Allocator().deallocate(data_, cap_);
    data_ = fresh;
    cap_ = capacity;
  }

  value_type* data_ = nullptr;
  size_type size_ = 0;
  size_type cap_ = 0;
};

using Json = nlohmann::basic_json<FlatMap>;

}  // namespace engine
