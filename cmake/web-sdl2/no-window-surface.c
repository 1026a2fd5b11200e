/* The page's SDL has no window surface and no run-length encoded surfaces: the game draws with
 * GL into its canvas and makes no SDL surface of its own to blit. Without these, the window's
 * framebuffer copy and SDL's encoders and blitters for such surfaces stay out of the download. */
#include "SDL.h"
#include "video/SDL_sysvideo.h"

int BD_NoWindowSurface(SDL_VideoDevice *device, SDL_Window *window, Uint32 *format, void **pixels, int *pitch)
{
    (void)device;
    (void)window;
    (void)format;
    (void)pixels;
    (void)pitch;
    return SDL_SetError("the page draws with GL, not on a window surface");
}

int BD_NoWindowSurfaceUpdate(SDL_VideoDevice *device, SDL_Window *window, const SDL_Rect *rects, int numrects)
{
    (void)device;
    (void)window;
    (void)rects;
    (void)numrects;
    return SDL_SetError("the page draws with GL, not on a window surface");
}

void BD_NoWindowSurfaceDestroy(SDL_VideoDevice *device, SDL_Window *window)
{
    (void)device;
    (void)window;
}

/* A surface is never encoded: SDL blits it as it is. */
int BD_NoRLE(SDL_Surface *surface)
{
    (void)surface;
    return -1;
}

void BD_NoUnRLE(SDL_Surface *surface, int recode)
{
    (void)surface;
    (void)recode;
}
