#include "backends/gl/GlShaders.h"

#include <vector>

namespace bd {

// Light and fog are worked out per vertex and the fragment shader only blends: on a software
// rasteriser the fragments are the frame's cost. Faces are flat (a box's corners carry the face's
// normal), so per-vertex light is exact for them; the fog amount is linear in the distance, so
// interpolating it equals working it out per fragment from an interpolated distance. The
// textured variant (TEXTURED defined) is the only one that samples.
const char* const kMeshVertexShader = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMatrix;
uniform vec4 uUvTransform;  // tiling in xy, offset in zw
uniform vec3 uEye;
uniform vec4 uColor;
uniform vec3 uToLight;
uniform vec2 uFogRange;  // start, end
out vec4 vColor;
out float vFog;
#ifdef TEXTURED
out vec2 vUv;
#endif
void main() {
  vec4 world = uModel * vec4(aPosition, 1.0);
  vec3 n = normalize(uNormalMatrix * aNormal);
  float light = 0.62 + 0.38 * max(dot(n, uToLight), 0.0);
  vColor = vec4(uColor.rgb * light, uColor.a);
  vFog = (distance(world.xyz, uEye) - uFogRange.x) / max(uFogRange.y - uFogRange.x, 0.001);
#ifdef TEXTURED
  vUv = aUv * uUvTransform.xy + uUvTransform.zw;
#endif
  gl_Position = uViewProj * world;
}
)";

const char* const kMeshFragmentShader = R"(
in vec4 vColor;
in float vFog;
#ifdef TEXTURED
in vec2 vUv;
uniform sampler2D uTexture;
#endif
uniform vec4 uFog;  // colour in rgb, 1 or 0 in a
out vec4 fragColor;
void main() {
  vec4 c = vColor;
#ifdef TEXTURED
  c *= texture(uTexture, vUv);
#endif
  fragColor = vec4(mix(c.rgb, uFog.rgb, uFog.a * clamp(vFog, 0.0, 1.0)), c.a);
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
