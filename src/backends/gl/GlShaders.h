#pragma once

#include <epoxy/gl.h>

#include <string>

namespace bd {

/// The shaders of the renderer, written once for GL 3.3 core and GLES 3.0: only the first line
/// differs (then come the variant's defines). Vertex inputs use fixed locations (see
/// GlRenderDevice.cpp).
extern const char* const kMeshVertexShader;
extern const char* const kMeshFragmentShader;
extern const char* const kUiVertexShader;
extern const char* const kUiFragmentShader;
extern const char* const kUiSolidVertexShader;
extern const char* const kUiSolidFragmentShader;
extern const char* const kFringeVertexShader;
extern const char* const kFringeFragmentShader;

/// Compiles and links a program, with `defines` (lines of `#define NAME`) after the version line;
/// 0 with `error` holding the driver's log on failure.
GLuint BuildProgram(const char* vertex, const char* fragment, bool gles, std::string& error,
                    const char* defines = "");

}  // namespace bd
