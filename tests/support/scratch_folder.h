// Every test runs in a scratch folder of its own (its working folder at the
// start, also TMPDIR's parent and the home of its settings, caches and lock),
// made empty before the test and removed after it unless the test failed.
#pragma once

#include <filesystem>

namespace koru::test {

const std::filesystem::path& ScratchFolder();

}  // namespace koru::test
