#include "core/frame_loop.h"

int main() { return koru::core::RunProgram(); }
