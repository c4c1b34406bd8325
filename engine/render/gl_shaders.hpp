/*
 * Holds the GLSL text for three passes: lit surfaces, the sky gradient and the screen-space UI.
 * Surface shading applies sun and ambient light first, then adds emission, then mixes in fog, so
 * lamps glow in shade yet still fade with distance. The sky needs no vertex buffer: vertex ids 0,
 * 1 and 2 become the corners (-1, -1), (3, -1) and (-1, 3), which cover the screen.
 */
#pragma once
// Sources of the renderer's programs, in the GLSL shared by 3.30 core and
// 3.00 ES. buildProgram puts the version line (and ES precisions) in front.

namespace engine::shaders {

// Attribute locations must agree with the pointers set in GlResources::mesh. Colours arrive there
// as normalised bytes, so 255 reads as 1.0 here.
inline constexpr const char* kSurfaceVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec4 aEmission;
uniform mat4 uModel;
uniform mat4 uViewProjection;
uniform mat3 uNormalMatrix;
uniform vec2 uUvScale;
uniform vec2 uUvOffset;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
out vec3 vEmission;
void main() {
  vec4 world = uModel * vec4(aPos, 1.0);
  vWorld = world.xyz;
  vNormal = uNormalMatrix * aNormal;
  vUv = aUv * uUvScale + uUvOffset;
  vColor = aColor;
  vEmission = aEmission.rgb;
  gl_Position = uViewProjection * world;
}
)";

// Compiled twice: with "#define TEXTURED" in front, and without it for the
// untextured majority, which then skips the texture fetch per pixel.
inline constexpr const char* kSurfaceFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in vec3 vEmission;
uniform vec4 uColor;
uniform vec3 uEmission;
uniform sampler2D uTexture;
uniform bool uUnlit;
uniform vec3 uSunDirection;
uniform vec3 uSunColor;
uniform vec3 uAmbient;
uniform vec3 uEye;
uniform bool uFog;
uniform vec3 uFogColor;
uniform float uFogStart;
uniform float uFogEnd;
out vec4 fragColor;
void main() {
#ifdef TEXTURED
  vec4 base = uColor * vColor * texture(uTexture, vUv);
#else
  vec4 base = uColor * vColor;
#endif
  vec3 rgb = base.rgb;
  if (!uUnlit) {
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    float sun = max(dot(n, -uSunDirection), 0.0);
    rgb = base.rgb * (uAmbient + uSunColor * sun);
  }
  rgb += uEmission + vEmission;
  if (uFog) {
    float f = clamp((distance(vWorld, uEye) - uFogStart) / max(uFogEnd - uFogStart, 0.001), 0.0, 1.0);
    rgb = mix(rgb, uFogColor, f);
  }
  fragColor = vec4(rgb, base.a);
}
)";

// Full-screen triangle; the gradient follows the view direction's height.
inline constexpr const char* kSkyVertex = R"(
out vec2 vNdc;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  vNdc = p;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

// Unprojects the pixel at the near and far planes, with the divide by w, and takes the direction
// between the two points. The blend reaches uTop at dir.y 0.4; a dir.y of 0.2 gives an even mix,
// and anything below the horizon stays uHorizon.
inline constexpr const char* kSkyFragment = R"(
in vec2 vNdc;
uniform mat4 uInverseViewProjection;
uniform vec3 uTop;
uniform vec3 uHorizon;
out vec4 fragColor;
void main() {
  vec4 a = uInverseViewProjection * vec4(vNdc, -1.0, 1.0);
  vec4 b = uInverseViewProjection * vec4(vNdc, 1.0, 1.0);
  vec3 dir = normalize(b.xyz / b.w - a.xyz / a.w);
  float t = clamp(dir.y * 2.5, 0.0, 1.0);
  fragColor = vec4(mix(uHorizon, uTop, t), 1.0);
}
)";

// Positions are in the units of uScreen with the origin at the top left, hence the flipped y. On
// an 800 by 600 screen, (200, 150) becomes (-0.5, 0.5).
inline constexpr const char* kUiVertex = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = vec4(aPos.x / uScreen.x * 2.0 - 1.0, 1.0 - aPos.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

// With the white texture bound, the vertex colour comes out unchanged.
inline constexpr const char* kUiFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() { fragColor = vColor * texture(uTexture, vUv); }
)";

}  // namespace engine::shaders
