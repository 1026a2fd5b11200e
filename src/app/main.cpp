/*
 * Hands the command line to bd::Main and returns its result.
 */
#include "app/App.h"

int main(int argc, char** argv) { return bd::Main(argc, argv); }
