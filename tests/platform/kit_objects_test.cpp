#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/instance_lock.h"
#include "platform/kit_graph.h"
#include "platform/kit_soft_image.h"
#include "platform/random.h"
#include "support/scratch_folder.h"

namespace koru::platform {
namespace {

TEST(KitHandles, StaleAndForeignHandlesAnswerMinusOne) {
  const int soft = KitCreateSoftImage(4, 3);
  ASSERT_GT(soft, 0);
  ASSERT_EQ(KitFillSoftImage(soft, 10, 20, 30, 40), 0);
  const uint8_t* px = KitGetSoftImagePixels(soft);
  ASSERT_NE(px, nullptr);
  EXPECT_EQ(px[0], 30);  // blue first
  EXPECT_EQ(px[3], 40);
  const int graph = KitCreateGraphFromSoftImage(soft);
  ASSERT_GT(graph, 0);
  EXPECT_EQ(KitDeleteSoftImage(soft), 0);
  // The graph keeps its own pixels after its soft image is gone.
  int w = 0, h = 0;
  EXPECT_EQ(KitGetGraphSize(graph, &w, &h), 0);
  EXPECT_EQ(w, 4);
  EXPECT_EQ(h, 3);

  // A deleted handle stays dead even when its slot is reused.
  const int reused = KitCreateSoftImage(2, 2);
  EXPECT_NE(reused, soft);
  EXPECT_EQ(KitDeleteSoftImage(soft), -1);
  EXPECT_EQ(KitGetSoftImageSize(soft, &w, &h), -1);
  EXPECT_EQ(KitGetSoftImagePixels(soft), nullptr);
  EXPECT_EQ(KitFillSoftImage(soft, 0, 0, 0, 0), -1);
  for (int bad : {-1, 0, 1, 12345678, soft + 1}) {
    EXPECT_EQ(KitGetSoftImageSize(bad, &w, &h), -1) << bad;
    EXPECT_EQ(KitDeleteGraph(bad), -1) << bad;
  }
  EXPECT_EQ(KitDeleteGraph(graph), 0);
  EXPECT_EQ(KitDeleteGraph(graph), -1);
  EXPECT_EQ(KitDeleteSoftImage(reused), 0);
  EXPECT_EQ(KitCreateSoftImage(0, 5), -1);
  EXPECT_EQ(KitCreateSoftImage(-3, 5), -1);
}

TEST(KitHandles, GraphsArePremultipliedAndNoAlphaDrawsOpaque) {
  EXPECT_EQ(Premultiply(0x80FF8000u), 0x80804000u);
  EXPECT_EQ(Premultiply(0x00FFFFFFu), 0u);
  EXPECT_EQ(Premultiply(0xFF123456u), 0xFF123456u);
  const int soft = KitCreateSoftImageNoAlpha(1, 1);
  KitFillSoftImage(soft, 1, 2, 3, 0);
  const int graph = KitCreateGraphFromSoftImage(soft);
  EXPECT_EQ(GetGraph(graph)->pixels[0], 0xFF010203u);
  KitDeleteGraph(graph);
  KitDeleteSoftImage(soft);
}

TEST(RandomGenerator, LinearCongruenceAndSeedingDrawsOnce) {
  SeedRandom(1);
  // After seeding with 1 the first draw has been spent: state = 1 * 22695477 + 1.
  EXPECT_EQ(RandomState(), 22695478u);
  const uint32_t next = 22695478u * 22695477u + 1u;
  EXPECT_EQ(NextRandom(), static_cast<int>((next >> 16) & 0x7FFF));
  SeedRandom(12345);
  const int a = NextRandom();
  SeedRandom(12345);
  EXPECT_EQ(NextRandom(), a);
}

// In a folder of the test's own, which it removes with the link it plants.
TEST(InstanceLock, SecondHolderIsRefused) {
  const std::filesystem::path dir = test::ScratchFolder() / "lock";
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "MNCG_RFLA.lock").string();
  ASSERT_TRUE(AcquireInstanceLock(path));
  EXPECT_TRUE(std::filesystem::is_regular_file(path));
  // Another process opening the lock file cannot lock it while we hold it.
  auto otherProcessCanLock = [&] {
    const pid_t child = fork();
    if (child == 0) {
      const int fd = open(path.c_str(), O_RDWR);
      _exit(fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : 7);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WEXITSTATUS(status) == 0;
  };
  EXPECT_FALSE(otherProcessCanLock());
  ReleaseInstanceLock();
  EXPECT_TRUE(otherProcessCanLock());
  // A link planted in place of the lock file is not followed.
  unlink(path.c_str());
  ASSERT_EQ(symlink((dir / "elsewhere").c_str(), path.c_str()), 0);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(AcquireInstanceLock(path));
  testing::internal::GetCapturedStderr();
  EXPECT_FALSE(std::filesystem::exists(dir / "elsewhere"));
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace koru::platform
