#pragma once
#include <string>
#include <vector>

#include "engine/math.hpp"
#include "engine/ref.hpp"

namespace engine {

class SceneObject;

// Pose of a scene object in its parent's space, with ordered children.
// World values are derived and cached; setting them converts through the parent.
class Transform {
 public:
  explicit Transform(SceneObject& owner) : owner_(owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  SceneObject& object() const { return owner_; }

  // Local pose.
  const Vec3& localPosition() const { return localPosition_; }
  const Quat& localRotation() const { return localRotation_; }
  const Vec3& localScale() const { return localScale_; }
  void setLocalPosition(const Vec3& p);
  void setLocalRotation(const Quat& q);
  void setLocalScale(const Vec3& s);
  Vec3 localEulerAngles() const { return eulerFromQuat(localRotation_); }
  void setLocalEulerAngles(const Vec3& deg) { setLocalRotation(quatFromEuler(deg)); }

  // World pose.
  Vec3 position() const;
  Quat rotation() const;
  Vec3 lossyScale() const;
  void setPosition(const Vec3& p);
  void setRotation(const Quat& q);
  void setPositionAndRotation(const Vec3& p, const Quat& q);
  Vec3 eulerAngles() const { return eulerFromQuat(rotation()); }
  void setEulerAngles(const Vec3& deg) { setRotation(quatFromEuler(deg)); }
  const Mat4& worldMatrix() const;

  Vec3 forward() const { return rotation() * kForward; }
  Vec3 right() const { return rotation() * kRight; }
  Vec3 up() const { return rotation() * kUp; }

  // Turns so that +Z points at `target` with `worldUp` as up.
  void lookAt(const Vec3& target, const Vec3& worldUp = kUp);
  void translate(const Vec3& worldDelta) { setPosition(position() + worldDelta); }
  void rotateLocal(const Vec3& eulerDegrees);  // about the object's own axes

  Vec3 transformPoint(const Vec3& local) const;
  Vec3 inverseTransformPoint(const Vec3& world) const;
  Vec3 transformDirection(const Vec3& local) const { return rotation() * local; }
  Vec3 inverseTransformDirection(const Vec3& world) const {
    return glm::inverse(rotation()) * world;
  }

  // Hierarchy.
  Transform* parent() const { return parent_; }
  // keepWorldPose: the object stays where it is in the world; otherwise the
  // local pose is kept and the world pose moves with the new parent.
  void setParent(Transform* newParent, bool keepWorldPose = true);
  size_t childCount() const { return children_.size() - holes_; }
  Transform& child(size_t i) const {
    compact();
    return *children_[i];
  }
  const std::vector<Transform*>& children() const {
    compact();
    return children_;
  }
  Transform* findChild(const std::string& name) const;  // direct children, exact name
  Transform* findDescendant(const std::string& name) const;  // depth first, exact name
  size_t siblingIndex() const;
  void setSiblingIndex(size_t index);
  bool isChildOf(const Transform& ancestor) const;
  Transform& root();

  // Set to true whenever the world pose changes (its own or an ancestor's), so
  // that an owner of many still transforms need not poll them. Armed only while
  // the world pose is up to date: read worldMatrix() after setting it.
  void setMoveFlag(bool* flag) { moveFlag_ = flag; }
  bool* moveFlag() const { return moveFlag_; }
  // The same, telling which: the object joins the list when its world pose changes.
  void setMoveList(std::vector<Ref<SceneObject>>* list) { moveList_ = list; }
  std::vector<Ref<SceneObject>>* moveList() const { return moveList_; }

 private:
  void markDirty();
  // Closes the gaps that removed children left, renumbering the rest.
  void compact() const {
    if (holes_) closeHoles();
  }
  void closeHoles() const;

  SceneObject& owner_;
  Vec3 localPosition_{0.f};
  Quat localRotation_{1.f, 0.f, 0.f, 0.f};
  Vec3 localScale_{1.f};
  Transform* parent_ = nullptr;
  // A removed child leaves a null in its place, so removing one is constant time
  // (tearing down a parent of thousands stays linear); the gaps close on the next read.
  mutable std::vector<Transform*> children_;
  mutable size_t holes_ = 0;
  mutable size_t slot_ = 0;  // this one's place in the parent's children_
  mutable Mat4 world_{1.f};
  mutable bool dirty_ = true;
  bool* moveFlag_ = nullptr;
  std::vector<Ref<SceneObject>>* moveList_ = nullptr;
};

}  // namespace engine
