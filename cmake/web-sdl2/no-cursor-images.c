/* The page's SDL makes no cursor from an image: the game never sets one (a phone has no cursor,
 * a desktop browser keeps its own). Converting the image would pull all of SDL's surface
 * blitters into the download for that one call. */
#include "SDL.h"

SDL_Surface *BD_NoCursorImage(SDL_Surface *surface, Uint32 format, Uint32 flags)
{
    (void)surface;
    (void)format;
    (void)flags;
    SDL_SetError("the page makes no cursor from an image");
    return NULL;
}
