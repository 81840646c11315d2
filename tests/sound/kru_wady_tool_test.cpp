/*
 * Runs the kru-wady tool as a child process and checks the files it writes against the library's
 * decoders. The tone command writes test tones, and encode turns a WAV into a Wady file with a
 * loop point. Every bad argument set must exit with status 1 and leave no x.wady behind.
 */
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <fcntl.h>

#include "sound/sound_test_support.h"
#include "sound/wady.h"

extern char** environ;

namespace koru::sound {
namespace {

// Runs the tool with an argument vector; answers its exit status.
int RunTool(std::vector<std::string> args) {
  // The tool path becomes argv[0]; the pointers below point into args, which lives until this call
  // returns.
  args.insert(args.begin(), std::string(KORU_TOOLS_DIR) + "/kru-wady");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child's standard error goes to /dev/null so the failing runs print nothing.
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  // A spawn failure and a child that did not exit normally both answer -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(KruWadyTool, MakesTonesAndEncodesWavWithItsLoopPoint) {
  test::ScratchDataFolder folder("kru_wady");
  const std::string dir = folder.Path().string();
  ASSERT_EQ(RunTool({"tone", dir + "/t.wav", "--seconds", "1.5", "--rate", "8000", "--channels", "1"}), 0);
  ASSERT_EQ(RunTool({"tone", dir + "/t.ogg", "--seconds", "0.5"}), 0);
  const auto ogg = platform::DecodeSound(test::ReadBytes(folder.Path() / "t.ogg"));
  ASSERT_TRUE(ogg);
  // Without --rate the tone comes out at 22050 Hz, so 0.5 s is 11025 frames; 1.5 s at 8000 Hz is
  // 12000 frames.
  EXPECT_EQ(ogg->Frames(), 22050 / 2);
  const auto wav = platform::DecodeSound(test::ReadBytes(folder.Path() / "t.wav"));
  ASSERT_TRUE(wav);
  EXPECT_EQ(wav->Frames(), 12000);

  ASSERT_EQ(RunTool({"encode", dir + "/t.wav", dir + "/t.wady", "--loop-ms", "250"}), 0);
  const auto file = test::ReadBytes(folder.Path() / "t.wady");
  // One byte per mono frame follows the header, and 250 ms at 8000 Hz puts the loop start at frame
  // 2000.
  ASSERT_EQ(file.size(), kWadyHeaderSize + 12000u);
  const auto h = ReadWadyHeader(file.data());
  ASSERT_TRUE(h);
  EXPECT_EQ(h->loopStart, 2000);
  EXPECT_EQ(h->rate, 8000);
  std::vector<int16_t> pcm(2000);
  int16_t values[2] = {0, 0};
  // Decoding the first 2000 frames leaves the decoder's running value in values[0], and the
  // header's stored loop value must equal it.
  DecodeWadyBlock(file.data() + kWadyHeaderSize, pcm.data(), 2000, h->scale, 1, values);
  EXPECT_EQ(h->loopValues[0], values[0]);
  // The same as the library makes from the same samples.
  EXPECT_EQ(file, EncodeWady(*wav, 2000));

  const std::vector<std::vector<std::string>> bad = {
      {},
      {"encode", dir + "/missing.wav", dir + "/x.wady"},
      {"encode", dir + "/t.ogg", dir + "/x.wady", "--loop-ms", "9000"},
      {"encode", dir + "/t.wav", dir + "/x.wady", "--scale", "300"},
      {"tone", dir + "/x.wav", "--rate", "48000", "--channels", "3"},
      {"tone", dir + "/x.wady", "--rate", "48000"},
      {"tone", dir + "/x.mp3"},
      {"tone", dir + "/x.wav", "--seconds", "abc"},
      {"mix", dir + "/x.wav"},
  };
  for (const auto& args : bad) EXPECT_EQ(RunTool(args), 1) << (args.empty() ? "" : args[0]);
  EXPECT_FALSE(std::filesystem::exists(folder.Path() / "x.wady"));
}

}  // namespace
}  // namespace koru::sound
