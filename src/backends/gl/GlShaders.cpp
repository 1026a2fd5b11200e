#include "backends/gl/GlShaders.h"

#include <vector>

namespace bd {

// Light and fog are worked out per vertex and the fragment shader only blends: on a software
// rasteriser the fragments are the frame's cost. Faces are flat (a box's corners carry the face's
// normal), so per-vertex light is exact for them; the fog amount is linear in the distance, so
// interpolating it equals working it out per fragment from an interpolated distance. The
// textured variant (TEXTURED defined) is the only one that samples; only the fogged one (FOGGED)
// carries the fog, for meshes reaching past where it starts. What differs from one object
// to the next comes per instance, so the many identical cubes go in one draw.
const char* const kMeshVertexShader = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 iModel0;  // the world matrix, by columns
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
layout(location = 7) in vec3 iNormal0;  // the normal matrix, by columns
layout(location = 8) in vec3 iNormal1;
layout(location = 9) in vec3 iNormal2;
layout(location = 10) in vec4 iColor;
layout(location = 11) in vec4 iUvTransform;  // tiling in xy, offset in zw
uniform mat4 uViewProj;
uniform vec3 uEye;
uniform vec3 uToLight;
uniform vec2 uFogRange;  // start, end
out vec4 vColor;
#ifdef FOGGED
out float vFog;
#endif
#ifdef TEXTURED
out vec2 vUv;
#endif
void main() {
  vec4 world = mat4(iModel0, iModel1, iModel2, iModel3) * vec4(aPosition, 1.0);
  vec3 n = normalize(mat3(iNormal0, iNormal1, iNormal2) * aNormal);
  float light = 0.62 + 0.38 * max(dot(n, uToLight), 0.0);
  vColor = vec4(iColor.rgb * light, iColor.a);
#ifdef FOGGED
  vFog = (distance(world.xyz, uEye) - uFogRange.x) / max(uFogRange.y - uFogRange.x, 0.001);
#endif
#ifdef TEXTURED
  vUv = aUv * iUvTransform.xy + iUvTransform.zw;
#endif
  gl_Position = uViewProj * world;
}
)";

const char* const kMeshFragmentShader = R"(
in vec4 vColor;
#ifdef TEXTURED
in vec2 vUv;
uniform sampler2D uTexture;
#endif
#ifdef FOGGED
in float vFog;
uniform vec4 uFog;  // colour in rgb, 1 or 0 in a
#endif
out vec4 fragColor;
void main() {
  vec4 c = vColor;
#ifdef TEXTURED
  c *= texture(uTexture, vUv);
#endif
#ifdef FOGGED
  c.rgb = mix(c.rgb, uFog.rgb, uFog.a * clamp(vFog, 0.0, 1.0));
#endif
  fragColor = c;
}
)";

const char* const kUiVertexShader = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aFace;
layout(location = 3) in vec4 aOutline;
uniform mat4 uProjection;
out vec2 vUv;
out vec4 vFace;
out vec4 vOutline;
void main() {
  vUv = aUv;
  vFace = aFace;
  vOutline = aOutline;
  gl_Position = uProjection * vec4(aPosition, 1.0);
}
)";

// The atlas holds distances: 0.5 at a glyph's edge, rising inside. The face covers what lies
// above the edge, the outline the band down to uOutlineEdge; panels sample a solid texel.
const char* const kUiFragmentShader = R"(
in vec2 vUv;
in vec4 vFace;
in vec4 vOutline;
uniform sampler2D uAtlas;
uniform float uOutlineEdge;
out vec4 fragColor;
void main() {
  float d = texture(uAtlas, vUv).r;
  float w = max(fwidth(d) * 0.7, 0.002);
  float face = smoothstep(0.502 - w, 0.502 + w, d);
  float outline = smoothstep(uOutlineEdge - w, uOutlineEdge + w, d);
  vec3 rgb = mix(vOutline.rgb, vFace.rgb, face);
  float a = mix(vOutline.a * outline, vFace.a, face);
  fragColor = vec4(rgb, a);
}
)";

// The canvas's shapes (panels, bars, icons) are one colour to their edges: no atlas to read, no
// distance to smooth. Most of the canvas's pixels are such; the text shader costs several times
// as much per pixel.
const char* const kUiSolidVertexShader = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec4 aFace;
uniform mat4 uProjection;
out vec4 vFace;
void main() {
  vFace = aFace;
  gl_Position = uProjection * vec4(aPosition, 1.0);
}
)";

const char* const kUiSolidFragmentShader = R"(
in vec4 vFace;
out vec4 fragColor;
void main() {
  fragColor = vFace;
}
)";

// The outline's fringe: for each edge of an object's outline (one instance), a thin strip along
// the edge, in the face's lit colour, covering each pixel by how much of it lies on the face's side
// of the edge (half a pixel minus the distance of its centre outward). The rasteriser fills a pixel
// whose centre is inside; the pixels just outside get the part of the object they really hold, so
// the stair-steps soften and no other pixel is touched (on a software rasteriser a pass over the
// whole picture would cost more than drawing it). The strip reaches only as far as a pixel it can
// change: a centre more than half a pixel out would get nothing, and one inside the edge is the
// face's own, in front of the strip. A hair of margin each side keeps the centres near the
// limits from falling between two strips.
const char* const kFringeVertexShader = R"(
layout(location = 0) in vec3 iA;
layout(location = 1) in vec3 iB;
layout(location = 2) in vec3 iOutward;
layout(location = 3) in vec3 iColor;  // lit
uniform mat4 uViewProj;
uniform vec3 uEye;
uniform vec2 uFogRange;
uniform vec2 uHalfScreen;  // half the screen in pixels
uniform float uNear;       // clip w below which the edge is cut off
flat out vec3 vColor;
flat out vec3 vLine;  // the edge on the screen: dot(xy, a pixel's centre) + z is its distance outward
out float vFog;
void main() {
  int k = gl_VertexID;
  float along = (k == 1 || k == 2 || k == 4) ? 1.0 : 0.0;
  float across = (k == 2 || k == 4 || k == 5) ? 0.55 : -0.05;  // pixels outward from the edge
  vec4 a = uViewProj * vec4(iA, 1.0);
  vec4 b = uViewProj * vec4(iB, 1.0);
  vec3 wa = iA, wb = iB;
  // An edge reaching behind the eye (the track's sides) is cut where it comes into view.
  if (a.w < uNear && b.w < uNear) {
    gl_Position = vec4(2.0, 2.0, 2.0, 1.0);
    vColor = vec3(0.0); vLine = vec3(0.0, 0.0, 1.0); vFog = 0.0;
    return;
  }
  if (a.w < uNear) {
    float t = (uNear - a.w) / (b.w - a.w);
    a = mix(a, b, t);
    wa = mix(wa, wb, t);
  } else if (b.w < uNear) {
    float t = (uNear - b.w) / (a.w - b.w);
    b = mix(b, a, t);
    wb = mix(wb, wa, t);
  }
  vec2 sa = a.xy / a.w * uHalfScreen, sb = b.xy / b.w * uHalfScreen;
  vec2 d = sb - sa;
  float len = length(d);
  vec2 n = len > 1e-6 ? vec2(-d.y, d.x) / len : vec2(0.0);
  vec3 wmid = 0.5 * (wa + wb);
  vec4 m = uViewProj * vec4(wmid, 1.0), o = uViewProj * vec4(wmid + iOutward * 0.01, 1.0);
  if (dot(o.xy / o.w - m.xy / m.w, n) < 0.0) n = -n;
  vec4 p = mix(a, b, along);
  vec3 world = mix(wa, wb, along);
  p.xy += n * across / uHalfScreen * p.w;
  // Pushed a little back: the strip shows only over what lies clearly behind the outline, never
  // over a surface that goes on from the face at its depth (track pieces and belts laid end to end,
  // where a strip would draw a seam), nor over its own face (where it would change nothing).
  p.z += 0.0005 * p.w;
  vColor = iColor;
  vFog = (distance(world, uEye) - uFogRange.x) / max(uFogRange.y - uFogRange.x, 0.001);
  vLine = vec3(n, -dot(n, sa + uHalfScreen));
  gl_Position = p;
}
)";

const char* const kFringeFragmentShader = R"(
flat in vec3 vColor;
flat in vec3 vLine;
in float vFog;
uniform vec4 uFog;  // colour in rgb, 1 or 0 in a
out vec4 fragColor;
void main() {
  // Measured on the screen, where the strip's width is: exact at any depth along the edge.
  float cover = 0.5 - (dot(vLine.xy, gl_FragCoord.xy) + vLine.z);
  fragColor = vec4(mix(vColor, uFog.rgb, uFog.a * clamp(vFog, 0.0, 1.0)), clamp(cover, 0.0, 1.0));
}
)";

namespace {

GLuint Compile(GLenum kind, const char* body, bool gles, const char* defines, std::string& error) {
  const char* header = gles ? "#version 300 es\nprecision highp float;\n" : "#version 330 core\n";
  const char* sources[] = {header, defines, body};
  GLuint s = glCreateShader(kind);
  glShaderSource(s, 3, sources, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    GLint len = 0;
    glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
    std::vector<char> log(size_t(len) + 1);
    glGetShaderInfoLog(s, len, nullptr, log.data());
    error = std::string(kind == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log.data();
    glDeleteShader(s);
    return 0;
  }
  return s;
}

}  // namespace

GLuint BuildProgram(const char* vertex, const char* fragment, bool gles, std::string& error, const char* defines) {
  GLuint vs = Compile(GL_VERTEX_SHADER, vertex, gles, defines, error);
  if (!vs) return 0;
  GLuint fs = Compile(GL_FRAGMENT_SHADER, fragment, gles, defines, error);
  if (!fs) {
    glDeleteShader(vs);
    return 0;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, vs);
  glAttachShader(p, fs);
  glLinkProgram(p);
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    GLint len = 0;
    glGetProgramiv(p, GL_INFO_LOG_LENGTH, &len);
    std::vector<char> log(size_t(len) + 1);
    glGetProgramInfoLog(p, len, nullptr, log.data());
    error = std::string("shader link: ") + log.data();
    glDeleteProgram(p);
    return 0;
  }
  return p;
}

}  // namespace bd
