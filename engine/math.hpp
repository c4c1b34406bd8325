#pragma once
// World convention: left-handed, +X right, +Y up, +Z forward (seen from above,
// +X is right and +Z is up, as on the map). Positive yaw turns right.
#define GLM_FORCE_RADIANS
#define GLM_ENABLE_EXPERIMENTAL
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/gtx/quaternion.hpp>

namespace engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;
using Color = glm::vec4;  // linear RGBA, 0..1

inline constexpr Vec3 kForward{0.f, 0.f, 1.f};
inline constexpr Vec3 kUp{0.f, 1.f, 0.f};
inline constexpr Vec3 kRight{1.f, 0.f, 0.f};

// Rotation from Euler angles in degrees, applied roll (Z), then pitch (X), then yaw (Y).
Quat quatFromEuler(const Vec3& degrees);
// Euler angles in degrees, each normalised to [0, 360).
Vec3 eulerFromQuat(const Quat& q);
// Rotation whose +Z points along `forward` and whose +Y is as close to `up` as possible.
// A zero forward gives the identity; forward parallel to up picks a stable side axis.
Quat lookRotation(const Vec3& forward, const Vec3& up = kUp);
// Spherical interpolation, t clamped to [0, 1], along the shorter arc.
Quat slerp(const Quat& a, const Quat& b, float t);
float normaliseDegrees(float deg);  // into [0, 360)

}  // namespace engine
