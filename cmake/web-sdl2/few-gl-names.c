/* The page's SDL looks up GL functions by name only for its own few queries (the context's
 * version, extensions and framebuffer, and the error after a swap); the game calls GL directly.
 * Looking up any name, as emscripten's own lookup can, keeps every WebGL function of the
 * runtime in the download, used or not: this answers the names SDL asks for and no others. */
#include <string.h>

#include <GLES3/gl3.h>

typedef void (*BD_GlFunction)(void);

BD_GlFunction BD_FewGlNames(const char *name)
{
    static const struct {
        const char *name;
        BD_GlFunction fn;
    } known[] = {
        {"glGetString", (BD_GlFunction)glGetString},
        {"glGetStringi", (BD_GlFunction)glGetStringi},
        {"glGetIntegerv", (BD_GlFunction)glGetIntegerv},
        {"glGetError", (BD_GlFunction)glGetError},
        {"glBindFramebuffer", (BD_GlFunction)glBindFramebuffer},
        {"glGetFramebufferAttachmentParameteriv", (BD_GlFunction)glGetFramebufferAttachmentParameteriv},
    };
    for (size_t i = 0; i < sizeof known / sizeof known[0]; ++i) {
        if (strcmp(name, known[i].name) == 0) return known[i].fn;
    }
    return NULL;
}
