// The desktop links Debian's libstb for these; the browser build compiles them from the same
// headers (libstb-dev) here.
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
