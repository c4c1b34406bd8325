# Physics on Bullet: world per scene, bodies, colliders, triggers, wheels, hinges.
list(APPEND ENGINE_SOURCES
  physics/collider.cpp
  physics/hinge.cpp
  physics/physics_registration.cpp
  physics/physics_world.cpp
  physics/rigid_body.cpp
  physics/stepped_world.cpp
  physics/volume_pairs.cpp
  physics/wheel.cpp
  physics/wheel_detail.cpp
  physics/wheel_ground.cpp
  physics/wheel_roll.cpp
  physics/world_build.cpp
)
list(APPEND ENGINE_LIBS PkgConfig::BULLET)
