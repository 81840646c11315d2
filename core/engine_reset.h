// The engine as a fresh process finds it: a run of the program starts here, and
// so does every test.
#pragma once

namespace koru::core {

// Releases every kit object, closes the window and the file layer's archives,
// and puts every global of the engine back to its value at the start of the
// process. Which backend draws stays as chosen.
void ResetEngineState();

}  // namespace koru::core
