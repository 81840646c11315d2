// sample_media: draws and synthesises the sample game's pictures and sounds, so
// that the game ships nothing it did not make itself.
//
//   sample_media OUT_FOLDER
//
// Every media file of the generator (media/*.cpp) adds its makers to one table
// (media_kit.h); each writes below OUT_FOLDER into the folder of the archive
// its files go to:
//   pictures/  packed pictures, packed into kr_gra.kru
//   kr_pg/     PNG pictures, packed into the kit-format kr_pg.kru
//   kr_cv/     voices (Ogg Vorbis), into kr_cv.kru
//   kr_se/     sound effects (Ogg Vorbis), into kr_se.kru
//   music/     music pieces as WAV, NAME.wav with their loop point in
//              NAME.loop (milliseconds), made WADY and packed into kr_bgm.kru
// and last "media.stamp", which tells the build that all of it is there.
#include <cstdio>

#include "media_kit.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: sample_media OUT_FOLDER\n", stderr);
    return 2;
  }
  const sample_media::fs::path out = argv[1];
  bool ok = true;
  for (sample_media::MediaMaker make : sample_media::MediaMakers()) ok &= make(out);
  if (!ok) {
    std::fprintf(stderr, "sample_media: cannot write below %s\n", out.string().c_str());
    return 1;
  }
  // The build's mark that every maker has run.
  std::ofstream(out / "media.stamp") << "made\n";
  return 0;
}
