#pragma once
// The browser build draws through WebGL 2, which is GLES 3.0: its header stands in for libepoxy's
// (the renderer keeps to the GLES 3.0 subset, so every call it makes is declared here).
#include <GLES3/gl3.h>
