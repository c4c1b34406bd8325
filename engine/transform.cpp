/*
 * Keeps a tree of poses in which local values are stored and the world matrix is derived on
 * demand. A local setter marks the node and its subtree dirty; the next worldMatrix() call
 * rebuilds the matrix, cleaning dirty ancestors on the way. Setters of world values convert to the
 * parent's space and end in the local setters. Each child knows its slot in the parent's list,
 * which may hold nulls until it is compacted.
 */
#include "engine/transform.hpp"

#include <algorithm>

#include "engine/scene_object.hpp"

namespace engine {

// worldMatrix() cleans upwards, so a clean node has only clean ancestors and the early return
// misses nobody. The flag and the list hear only of the step from clean to dirty: ten moves with
// no read between add one list entry.
void Transform::markDirty() {
  if (dirty_) return;  // children of a dirty node are dirty already
  dirty_ = true;
  if (moveFlag_) *moveFlag_ = true;
  if (moveList_) moveList_->emplace_back(&object());
  for (Transform* c : children_)
    if (c) c->markDirty();
}

// Compacts in place; n never passes the index being read, so no unread child is overwritten. [A,
// null, B] becomes [A, B] and B's slot_ goes from 2 to 1.
void Transform::closeHoles() const {
  size_t n = 0;
  for (Transform* c : children_)
    if (c) {
      c->slot_ = n;
      children_[n++] = c;
    }
  children_.resize(n);
  holes_ = 0;
}

void Transform::setLocalPosition(const Vec3& p) {
  localPosition_ = p;
  markDirty();
}
void Transform::setLocalRotation(const Quat& q) {
  localRotation_ = glm::normalize(q);
  markDirty();
}
void Transform::setLocalScale(const Vec3& s) {
  localScale_ = s;
  markDirty();
}

const Mat4& Transform::worldMatrix() const {
  if (dirty_) {
    // Translation * rotation * scale, written out: the same numbers as the three
    // matrix products, without them.
    const glm::mat3 r = glm::mat3_cast(localRotation_);
    Mat4 local(1.f);
    for (int c = 0; c < 3; ++c) local[c] = Vec4(r[c] * localScale_[c], 0.f);
    local[3] = Vec4(localPosition_, 1.f);
    world_ = parent_ ? parent_->worldMatrix() * local : local;
    dirty_ = false;
  }
  return world_;
}

Vec3 Transform::position() const { return Vec3(worldMatrix()[3]); }

Quat Transform::rotation() const {
  Quat q = localRotation_;
  for (Transform* p = parent_; p; p = p->parent_) q = p->localRotation_ * q;
  return glm::normalize(q);
}

Vec3 Transform::lossyScale() const {
  Vec3 s = localScale_;
  for (Transform* p = parent_; p; p = p->parent_) s *= p->localScale_;
  return s;
}

void Transform::setPosition(const Vec3& p) {
  setLocalPosition(parent_ ? parent_->inverseTransformPoint(p) : p);
}

void Transform::setRotation(const Quat& q) {
  setLocalRotation(parent_ ? glm::inverse(parent_->rotation()) * q : q);
}

void Transform::setPositionAndRotation(const Vec3& p, const Quat& q) {
  setPosition(p);
  setRotation(q);
}

void Transform::lookAt(const Vec3& target, const Vec3& worldUp) {
  const Vec3 d = target - position();
  if (glm::length(d) < 1e-9f) return;
  setRotation(lookRotation(d, worldUp));
}

void Transform::rotateLocal(const Vec3& eulerDegrees) {
  setLocalRotation(localRotation_ * quatFromEuler(eulerDegrees));
}

Vec3 Transform::transformPoint(const Vec3& local) const {
  return Vec3(worldMatrix() * Vec4(local, 1.f));
}

Vec3 Transform::inverseTransformPoint(const Vec3& world) const {
  return Vec3(glm::inverse(worldMatrix()) * Vec4(world, 1.f));
}

void Transform::setParent(Transform* newParent, bool keepWorldPose) {
  if (newParent == parent_) return;
  if (newParent && (newParent == this || newParent->isChildOf(*this))) return;  // no cycles
  Vec3 wp{}, ws{};
  Quat wr{};
  if (keepWorldPose) {
    // Read before relinking, since these values depend on the old parent chain.
    wp = position();
    wr = rotation();
    ws = lossyScale();
  }
  if (parent_) {
    parent_->children_[slot_] = nullptr;
    // Many removals with no read between (reparenting back and forth) must not grow it.
    if (++parent_->holes_ > 64 && parent_->holes_ * 2 > parent_->children_.size()) parent_->closeHoles();
  }
  parent_ = newParent;
  if (parent_) {
    slot_ = parent_->children_.size();
    parent_->children_.push_back(this);
  }
  // Cleared first so that markDirty() does not return early: the flag and list must hear of the
  // new parent even if this node was dirty already.
  dirty_ = false;
  markDirty();
  if (keepWorldPose) {
    setPosition(wp);
    setRotation(wr);
    // Undoes lossyScale() per axis: a world scale of 6 under a parent scale of 2 gives a local 3.
    // A parent axis of 0 cannot be divided by, so the world value is taken as the local one.
    Vec3 ps = parent_ ? parent_->lossyScale() : Vec3(1.f);
    setLocalScale(Vec3(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y,
                       ps.z != 0 ? ws.z / ps.z : ws.z));
  }
  owner_.hierarchyChanged();
}

Transform* Transform::findChild(const std::string& name) const {
  for (Transform* c : children_)
    if (c && c->owner_.name() == name) return c;
  return nullptr;
}

Transform* Transform::findDescendant(const std::string& name) const {
  for (Transform* c : children_) {
    if (!c) continue;
    if (c->owner_.name() == name) return c;
    if (Transform* d = c->findDescendant(name)) return d;
  }
  return nullptr;
}

size_t Transform::siblingIndex() const {
  if (!parent_) return owner_.rootIndex();
  parent_->compact();
  return slot_;
}

void Transform::setSiblingIndex(size_t index) {
  if (!parent_) return;
  parent_->compact();
  auto& sib = parent_->children_;
  sib.erase(sib.begin() + static_cast<std::ptrdiff_t>(slot_));
  // Clamped after the removal, so it is the final index: among 4 siblings, 9 becomes 3, the last
  // place.
  index = std::min(index, sib.size());
  sib.insert(sib.begin() + static_cast<std::ptrdiff_t>(index), this);
  for (size_t i = 0; i < sib.size(); ++i) sib[i]->slot_ = i;
}

bool Transform::isChildOf(const Transform& ancestor) const {
  for (Transform* p = parent_; p; p = p->parent_)
    if (p == &ancestor) return true;
  return false;
}

Transform& Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return *t;
}

}  // namespace engine
