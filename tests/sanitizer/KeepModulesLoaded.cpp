// Linked only into sanitizer builds (BURROWDASH_SANITIZE): shared objects are never unloaded, so
// that a leak inside a graphics driver that SDL or the GL dispatcher loaded and closed again
// still names its module in the leak report, where lsan.supp can name it in turn. Without this
// such a leak reads "<unknown module>" and could only be hidden by hiding every leak.
extern "C" int dlclose(void*) { return 0; }
