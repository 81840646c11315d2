// kru-pack: writes and reads the game's archives and packed pictures.
//
//   kru-pack scripts OUT.kru [--first-base N] FILE|NAME=FILE ...
//   kru-pack pictures OUT.kru [--stages S] [--letter L] PICTURE|FOLDER ...
//   kru-pack music OUT.kru NAME=FILE ...   (WADY pieces named M01, M02, ...)
//   kru-pack picture IN.png OUT [--stages S] [--tokens T]
//   kru-pack kit OUT.kru FOLDER [--version 1-6] [--store] [--second-key] [--code-page N]
//   kru-pack list ARCHIVE
//   kru-pack extract ARCHIVE OUT_FOLDER
//
// Every archive is written to a temporary file beside its target and renamed
// over it once complete, so a failed run leaves the old archive in place. Bad
// input is reported with its file and the reason, and the run fails.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/kit_picture_load.h"
#include "platform/kit_soft_image.h"
#include "platform/little_endian.h"
#include "platform/sjis.h"
#include "presentation/colour_text.h"
#include "resources/engine_archive.h"
#include "resources/engine_archive_writer.h"
#include "resources/kit_archive.h"
#include "resources/kit_archive_writer.h"
#include "resources/packed_picture.h"
#include "resources/packed_picture_encoder.h"
#include "sound/wady.h"

namespace fs = std::filesystem;
using namespace koru;

namespace {

// Counts every reported failure. Reading or naming one input does not stop the run, so every bad
// input is reported; the writers then refuse to build while the count is non-zero, and extract's
// exit status reads it.
int gFailures = 0;

// Reports and counts a failure but never stops the command; callers skip the bad input and carry
// on, so one run lists all the problems.
void Fail(const std::string& file, const std::string& reason) {
  std::fprintf(stderr, "kru-pack: %s: %s\n", file.c_str(), reason.c_str());
  ++gFailures;
}

constexpr char kUsage[] =
    "usage:\n"
    "  kru-pack scripts OUT.kru [--first-base N] FILE|NAME=FILE ...\n"
    "  kru-pack pictures OUT.kru [--stages auto|none|runs|delta|both] [--letter L] PICTURE|FOLDER ...\n"
    "  kru-pack music OUT.kru M01=FILE.wady M02=FILE.wady ...\n"
    "  kru-pack picture IN.png OUT [--stages S] [--tokens all|no-runs|no-short|no-middle|no-long]\n"
    "  kru-pack kit OUT.kru FOLDER [--version 1-6] [--store] [--second-key] [--code-page N]\n"
    "  kru-pack list ARCHIVE\n"
    "  kru-pack extract ARCHIVE OUT_FOLDER\n";

// Returns 2 for wrong use, kept apart from 1, which means an input or output failed.
int Usage() {
  std::fputs(kUsage, stderr);
  return 2;
}

// Reads the whole file. An open failure is reported with the system's reason; end of file sets the
// fail bits as a matter of course, so only bad() marks a real read error.
std::optional<std::vector<uint8_t>> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    Fail(path, std::strerror(errno));
    return std::nullopt;
  }
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) {
    Fail(path, "read error");
    return std::nullopt;
  }
  return bytes;
}

// Writes beside the target and renames over it: readers never see half a file.
bool WriteFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes) {
  // The reason is taken from errno as the failed platform write left it.
  const std::string_view data(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (!platform::WriteFileAtomically(path, data, 0644)) {
    Fail(path, std::string("cannot write: ") + std::strerror(errno));
    return false;
  }
  return true;
}

// A picture the background layer reads as a colour can never be a background;
// it is packed all the same (a sprite or an object may still show it).
void WarnOfColourName(const std::string& sjisName) {
  // The name is upper-cased before the colour test. This is only a warning: it does not touch
  // gFailures, so it never fails a run.
  const std::string upper = platform::SjisToUpper(sjisName);
  if (!presentation::IsColourText(upper)) return;
  std::fprintf(stderr,
               "kru-pack: warning: %s: a background reads a name of four or five characters that begins with S as "
               "a colour, so this picture can never be shown as a background\n",
               platform::SjisForTerminal(upper).c_str());
}

// Shift-JIS form of a UTF-8 name, or nullopt (reported) when it has none.
std::optional<std::string> ToSjis(const std::string& utf8, const std::string& file) {
  // The failure is reported against `file`, the input's path, because the bad name may have come
  // from that path's stem.
  std::optional<std::string> sjis = platform::Utf8ToSjis(utf8);
  if (!sjis) Fail(file, "the name has characters Shift-JIS cannot hold");
  return sjis;
}

// Falls back to the raw Shift-JIS bytes when they do not convert, so listing and error text still
// show something.
std::string ToUtf8(const std::string& sjis) {
  std::optional<std::string> u = platform::SjisToUtf8(sjis);
  return u ? *u : sjis;
}

// "NAME=FILE" names the entry; a plain FILE gives its file name without extension.
struct NamedInput {
  std::string name;  // Shift-JIS
  std::string file;
};

// Only the first '=' splits, so the file part may itself contain '='. An '=' at the start (eq ==
// 0) is not a name, and the whole argument is taken as a path. For example, "OP=out/a.cmp" names
// "OP", while "out/a.cmp" names "a".
std::optional<NamedInput> ParseNamedInput(const std::string& arg) {
  const std::size_t eq = arg.find('=');
  NamedInput in;
  std::string utf8Name;
  if (eq != std::string::npos && eq > 0) {
    utf8Name = arg.substr(0, eq);
    in.file = arg.substr(eq + 1);
  } else {
    in.file = arg;
    utf8Name = fs::path(arg).stem().string();
  }
  std::optional<std::string> sjis = ToSjis(utf8Name, in.file);
  if (!sjis) return std::nullopt;
  in.name = *sjis;
  return in;
}


// The whole text must be one base-10 number within [min, max]. Empty text, trailing characters or
// overflow (errno set) are refused and leave *out untouched. strtol still accepts leading blanks
// and a sign.
bool ParseNumber(const std::string& text, long min, long max, long* out) {
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(text.c_str(), &end, 10);
  if (errno || end == text.c_str() || *end || v < min || v > max) return false;
  *out = v;
  return true;
}

// "auto" gives -1, which is passed to the encoder as is; the others are the stage flag bits, and
// "both" ORs the two. An unknown word leaves *stages untouched.
bool ParseStages(const std::string& text, int* stages) {
  static const std::map<std::string, int> kStages = {
      {"auto", -1}, {"none", 0}, {"runs", resources::kPackedRunLengthFlag}, {"delta", resources::kPackedDeltaFlag},
      {"both", resources::kPackedRunLengthFlag | resources::kPackedDeltaFlag}};
  auto it = kStages.find(text);
  if (it == kStages.end()) return false;
  *stages = it->second;
  return true;
}

// Starts from the default-constructed value on each call, so one word turns off at most one token
// kind, and a later --tokens replaces an earlier one rather than adding to it.
bool ParseTokens(const std::string& text, resources::PictureLzTokens* tokens) {
  *tokens = {};
  if (text == "all") return true;
  if (text == "no-runs") tokens->literalRuns = false;
  else if (text == "no-short") tokens->shortMatches = false;
  else if (text == "no-middle") tokens->middleMatches = false;
  else if (text == "no-long") tokens->longMatches = false;
  else return false;
  return true;
}

// Decodes a picture file (PNG, JPEG or BMP) with the engine's own loader.
std::optional<platform::SoftImage> LoadPictureFile(const std::string& file) {
  // The decoded image is copied into a local value before its handle is deleted. The size limit in
  // the message is the picture byte budget halved and shifted down by 20 bits to give MiB.
  const std::optional<std::vector<uint8_t>> bytes = ReadFile(file);
  if (!bytes) return std::nullopt;
  const int handle = platform::KitLoadSoftImageFromMemory(*bytes);
  if (handle == -1) {
    Fail(file, "not a picture the engine can read (PNG, JPEG or BMP) and show (at most " +
                   std::to_string(platform::kPictureByteBudget / 2 >> 20) + " MiB of pixels, 4 bytes a pixel)");
    return std::nullopt;
  }
  platform::SoftImage image = *platform::GetSoftImage(handle);
  platform::KitDeleteSoftImage(handle);
  // Either side over 0xFFFF is refused even though the loader took it.
  if (image.width > 0xFFFF || image.height > 0xFFFF) {
    Fail(file, "wider or taller than 65535 pixels");
    return std::nullopt;
  }
  return image;
}

// --- Writers ----------------------------------------------------------------

int WriteEngineArchive(const std::string& out, std::string_view magic,
                       const std::vector<resources::EngineArchiveSource>& entries, bool withValue) {
  // Any failure reported while gathering entries stops the build here, so the old archive stays as
  // it was. Only script archives carry a per-entry value, their line base.
  if (gFailures) return 1;
  std::string error;
  const std::optional<std::vector<uint8_t>> archive = resources::BuildEngineArchive(magic, entries, withValue, &error);
  if (!archive) {
    Fail(out, error);
    return 1;
  }
  return WriteFileAtomically(out, *archive) ? 0 : 1;
}

// Entries keep argument order, and each script's line base is the running total of the lines
// before it. For example, with --first-base 100, a 30-line A and a 20-line B, A gets 100 and B
// gets 130. A later --first-base resets the total for the scripts after it.
int PackScripts(const std::string& out, std::vector<std::string> args) {
  long base = 0;
  std::vector<resources::EngineArchiveSource> entries;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--first-base") {
      if (i + 1 >= args.size() || !ParseNumber(args[i + 1], 0, 0x7FFFFFFF, &base)) return Usage();
      ++i;
      continue;
    }
    const std::optional<NamedInput> in = ParseNamedInput(args[i]);
    if (!in) continue;
    std::optional<std::vector<uint8_t>> bytes = ReadFile(in->file);
    if (!bytes) continue;
    // A compiled script is its 16-byte header and exactly bodySize bytes more.
    if (bytes->size() < resources::kScriptPlainHeaderSize || platform::LoadLe32(bytes->data()) != bytes->size() - 16) {
      Fail(in->file, "not a compiled script (its size does not match its header)");
      continue;
    }
    // The line count is read before scrambling, which changes the bytes it sits in.
    const uint16_t lines = platform::LoadLe16(bytes->data() + 12);
    resources::ScrambleScriptBytes(*bytes);
    entries.push_back({in->name, std::move(*bytes), static_cast<uint32_t>(base)});
    base += lines;
  }
  return WriteEngineArchive(out, "KRE0", entries, true);
}

// The extension test ignores case. It filters only folder contents; a file named outright is tried
// whatever its extension.
bool IsPictureFile(const fs::path& p) {
  std::string ext = p.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext == ".png" || ext == ".jpg" || ext == ".jpeg" || ext == ".bmp";
}

// A folder is read one level deep and its pictures are sorted by path, then appended where the
// folder stood among the arguments. The magic is "KR", the letter and "1" (default "KRG1"); Detect
// reads back any "KR" archive whose fourth byte is '1' as pictures.
int PackPictures(const std::string& out, std::vector<std::string> args) {
  int stages = -1;
  std::string letter = "G";
  std::vector<std::string> files;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--stages") {
      if (i + 1 >= args.size() || !ParseStages(args[i + 1], &stages)) return Usage();
      ++i;
    } else if (args[i] == "--letter") {
      // The letter must be exactly one upper-case ASCII letter.
      if (i + 1 >= args.size() || args[i + 1].size() != 1 || !std::isupper(static_cast<unsigned char>(args[i + 1][0]))) {
        return Usage();
      }
      letter = args[++i];
    } else if (fs::is_directory(args[i])) {
      std::vector<std::string> found;
      for (const fs::directory_entry& e : fs::directory_iterator(args[i])) {
        if (e.is_regular_file() && IsPictureFile(e.path())) found.push_back(e.path().string());
      }
      std::sort(found.begin(), found.end());
      files.insert(files.end(), found.begin(), found.end());
    } else {
      files.push_back(args[i]);
    }
  }
  std::vector<resources::EngineArchiveSource> entries;
  for (const std::string& arg : files) {
    const std::optional<NamedInput> in = ParseNamedInput(arg);
    if (!in) continue;
    const std::optional<platform::SoftImage> image = LoadPictureFile(in->file);
    if (!image) continue;
    WarnOfColourName(in->name);
    // Picture entries carry no value, so 0 is stored.
    entries.push_back({in->name, resources::EncodePackedPicture(image->pixels, image->width, image->height, stages), 0});
  }
  return WriteEngineArchive(out, "KR" + letter + "1", entries, false);
}

// The engine looks music n up as "M%02d": M01 to M99, then M100 and on.
bool IsMusicName(const std::string& name) {
  const std::string upper = platform::SjisToUpper(name);
  if (upper.size() < 3 || upper.size() > 6 || upper[0] != 'M') return false;
  long n = 0;
  if (!ParseNumber(upper.substr(1), 1, 32767, &n)) return false;
  char expected[16];
  std::snprintf(expected, sizeof expected, "M%02ld", n);
  return upper == expected;
}

// A piece the engine's WADY player takes: its header, a format it plays, and
// the data its header announces.
std::optional<std::string> WadyProblem(const std::vector<uint8_t>& bytes) {
  if (bytes.size() < static_cast<std::size_t>(sound::kWadyHeaderSize)) return "not a WADY piece: shorter than its header";
  const std::optional<sound::WadyHeader> header = sound::ReadWadyHeader(bytes.data());
  if (!header) return "not a WADY piece (make one with kru-wady encode)";
  if (!sound::IsPlayableWadyHeader(*header, false)) return "a WADY header the player refuses (channels, rate or format)";
  if (static_cast<uint64_t>(header->dataLength) > bytes.size() - sound::kWadyHeaderSize) {
    return "holds less data than its header says";
  }
  return std::nullopt;
}

// The name is checked before the file is read, so a misnamed piece costs no read. The magic "KRB2"
// has "KR" and no '1' fourth byte, which Detect reads back as music.
int PackMusic(const std::string& out, const std::vector<std::string>& args) {
  std::vector<resources::EngineArchiveSource> entries;
  for (const std::string& arg : args) {
    const std::optional<NamedInput> in = ParseNamedInput(arg);
    if (!in) continue;
    if (!IsMusicName(in->name)) {
      Fail(in->file, "the entry name " + ToUtf8(in->name) + " is not one the engine looks up: name music " +
                         "M01, M02, ... (as M01=" + in->file + ")");
      continue;
    }
    std::optional<std::vector<uint8_t>> bytes = ReadFile(in->file);
    if (!bytes) continue;
    if (const std::optional<std::string> problem = WadyProblem(*bytes)) {
      Fail(in->file, *problem);
      continue;
    }
    entries.push_back({in->name, std::move(*bytes), 0});
  }
  return WriteEngineArchive(out, "KRB2", entries, false);
}

// Stricter than the archive verbs: an option with a missing or unknown value ends in usage. It
// writes the bare packed picture, not an archive.
int PackOnePicture(const std::string& in, const std::string& out, std::vector<std::string> args) {
  int stages = -1;
  resources::PictureLzTokens tokens;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--stages" && i + 1 < args.size() && ParseStages(args[i + 1], &stages)) {
      ++i;
    } else if (args[i] == "--tokens" && i + 1 < args.size() && ParseTokens(args[i + 1], &tokens)) {
      ++i;
    } else {
      return Usage();
    }
  }
  const std::optional<platform::SoftImage> image = LoadPictureFile(in);
  if (!image) return 1;
  return WriteFileAtomically(out, resources::EncodePackedPicture(image->pixels, image->width, image->height, stages,
                                                                 tokens))
             ? 0
             : 1;
}

// "kr_pg.kru", "kr_pg2.kru" ...: the kit-format archives the engine looks pictures up in.
bool IsPngPictureArchive(const std::string& out) {
  std::string stem = fs::path(out).stem().string();
  std::transform(stem.begin(), stem.end(), stem.begin(), [](unsigned char c) { return std::tolower(c); });
  if (stem.rfind("kr_pg", 0) != 0) return false;
  return std::all_of(stem.begin() + 5, stem.end(), [](unsigned char c) { return std::isdigit(c); });
}

// A bad option, a code page outside 0–65535 or one not known to the writer, ends in usage. Every
// regular file below the folder is taken in sorted path order; folders themselves are not added,
// so an empty folder is not stored.
int PackKit(const std::string& out, const std::string& folder, std::vector<std::string> args) {
  resources::KitArchiveOptions options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    long v = 0;
    if (args[i] == "--version" && i + 1 < args.size() && ParseNumber(args[i + 1], 1, 6, &v)) {
      options.version = static_cast<int>(v);
      ++i;
    } else if (args[i] == "--code-page" && i + 1 < args.size() && ParseNumber(args[i + 1], 0, 65535, &v) &&
               resources::IsKnownKitCodePage(static_cast<uint64_t>(v))) {
      options.codePage = static_cast<uint32_t>(v);
      ++i;
    } else if (args[i] == "--store") {
      options.compress = false;
    } else if (args[i] == "--second-key") {
      options.secondKey = true;
    } else {
      return Usage();
    }
  }
  if (!fs::is_directory(folder)) {
    Fail(folder, "not a folder");
    return 1;
  }
  std::vector<fs::path> paths;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(folder)) {
    if (e.is_regular_file()) paths.push_back(e.path());
  }
  std::sort(paths.begin(), paths.end());
  std::vector<resources::KitArchiveFile> files;
  for (const fs::path& p : paths) {
    std::string inside;
    // The path relative to the folder is joined with backslashes: FOLDER/a/b.png becomes
    // "a\b.png".
    for (const fs::path& part : fs::relative(p, folder)) inside += (inside.empty() ? "" : "\\") + part.string();
    const std::optional<std::string> sjis = ToSjis(inside, p.string());
    std::optional<std::vector<uint8_t>> bytes = ReadFile(p.string());
    // The name and the bytes are both tried before skipping, so one file can report both problems.
    if (!sjis || !bytes) continue;
    // Its pictures are the files at the top, looked up by name with ".png" added.
    if (IsPngPictureArchive(out) && !fs::relative(p, folder).has_parent_path() && sjis->size() > 4 &&
        platform::SjisToUpper(sjis->substr(sjis->size() - 4)) == ".PNG") {
      WarnOfColourName(sjis->substr(0, sjis->size() - 4));
    }
    struct stat st {};
    // A file whose time cannot be read gets the Unix time 0.
    const int64_t mtime = ::stat(p.c_str(), &st) == 0 ? st.st_mtime : 0;
    files.push_back({*sjis, std::move(*bytes), resources::FileTimeFromUnix(mtime)});
  }
  if (gFailures) return 1;
  std::string error;
  const std::optional<std::vector<uint8_t>> archive = resources::BuildKitArchive(files, options, &error);
  if (!archive) {
    Fail(folder, error);
    return 1;
  }
  return WriteFileAtomically(out, *archive) ? 0 : 1;
}

// --- Readers ----------------------------------------------------------------

enum class Family { Script, Picture, Music, Kit, Unknown };

// Any file starting "KR" is taken as an engine archive, told apart by its magic: "KRE0" scripts, a
// '1' fourth byte pictures, anything else music. A damaged one then fails in ReadIndex. Otherwise
// the kit opener decides, and a missing or short file falls through to it.
Family Detect(const std::string& path, std::vector<uint8_t>* magic) {
  std::ifstream in(path, std::ios::binary);
  magic->assign(4, 0);
  in.read(reinterpret_cast<char*>(magic->data()), 4);
  if (in.gcount() == 4 && (*magic)[0] == 'K' && (*magic)[1] == 'R') {
    if (std::memcmp(magic->data(), "KRE0", 4) == 0) return Family::Script;
    if ((*magic)[3] == '1') return Family::Picture;
    return Family::Music;
  }
  if (std::optional<resources::ArchiveContext> c = resources::OpenArchiveFile(path)) {
    resources::CloseArchiveFile(*c);
    return Family::Kit;
  }
  return Family::Unknown;
}

// The file size is passed so the index reader can bound its entries. Kit and Unknown never arrive
// here, because List and Extract branch off before.
std::optional<resources::EngineArchiveIndex> ReadIndex(const std::string& path, Family family) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    Fail(path, std::strerror(errno));
    return std::nullopt;
  }
  struct stat st {};
  ::fstat(::fileno(f), &st);
  const resources::EngineArchiveKind kind = family == Family::Script    ? resources::EngineArchiveKind::Script
                                            : family == Family::Picture ? resources::EngineArchiveKind::Picture
                                                                        : resources::EngineArchiveKind::Music;
  resources::EngineArchiveIndex index;
  const resources::IndexResult r = resources::ReadEngineArchiveIndex(f, static_cast<uint64_t>(st.st_size), kind, &index);
  std::fclose(f);
  // Every result other than Loaded is reported the same way.
  if (r != resources::IndexResult::Loaded) {
    Fail(path, "the index is damaged");
    return std::nullopt;
  }
  return index;
}

// A kit archive is opened again, since Detect closed its trial context. Folders print with a
// trailing backslash; files print their size and either their packed size or "stored".
int List(const std::string& path) {
  std::vector<uint8_t> magic;
  const Family family = Detect(path, &magic);
  if (family == Family::Unknown) {
    Fail(path, "neither an engine archive nor a kit-format archive this build can read");
    return 1;
  }
  if (family == Family::Kit) {
    std::optional<resources::ArchiveContext> c = resources::OpenArchiveFile(path);
    std::printf("kit-format archive, version %d, code page %u\n", c->version, c->codePage);
    resources::ForEachArchiveEntry(*c, [](const std::string& name, const resources::KitFileEntry& e) {
      if (resources::IsKitDirectory(e)) {
        std::printf("%s\\\n", ToUtf8(name).c_str());
      } else if (resources::IsKitCompressed(e)) {
        std::printf("%s\t%llu\tpacked %llu\n", ToUtf8(name).c_str(), static_cast<unsigned long long>(e.dataSize),
                    static_cast<unsigned long long>(e.compressedSize));
      } else {
        std::printf("%s\t%llu\tstored\n", ToUtf8(name).c_str(), static_cast<unsigned long long>(e.dataSize));
      }
    });
    resources::CloseArchiveFile(*c);
    return 0;
  }
  // Engine entries print name, size and offset, and script entries also print their line base.
  const std::optional<resources::EngineArchiveIndex> index = ReadIndex(path, family);
  if (!index) return 1;
  std::printf("%s archive %.4s, %d entries\n",
              family == Family::Script ? "script" : family == Family::Picture ? "picture" : "music",
              reinterpret_cast<const char*>(magic.data()), index->names.Count());
  for (int i = 0; i < index->names.Count(); ++i) {
    std::printf("%s\t%u\tat %u", ToUtf8(index->names.At(i)).c_str(), index->sizes[i], index->offsets[i]);
    if (family == Family::Script) std::printf("\tline base %u", index->values[i]);
    std::printf("\n");
  }
  return 0;
}

// A name from an archive as one file name inside the output folder: nothing
// that could climb out of it or into another folder.
std::optional<std::string> SafeFileName(const std::string& utf8) {
  if (utf8.empty() || utf8 == "." || utf8 == ".." || utf8.find('/') != std::string::npos ||
      utf8.find('\\') != std::string::npos || utf8.find('\0') != std::string::npos) {
    return std::nullopt;
  }
  return utf8;
}

// Writes one extracted file. Two entries may name the same file (a damaged
// table, or names that differ only in bytes the conversion to UTF-8 merges):
// the second would silently replace the first, so it fails instead.
void ExtractFile(const std::string& archive, const std::string& entry, const std::string& target,
                 const std::vector<uint8_t>& data, std::set<std::string>& written) {
  if (!written.insert(target).second) {
    Fail(archive, entry + ": a second entry for " + target);
    return;
  }
  WriteFileAtomically(target, data);
}

// Kit entries rebuild their folder tree under the output folder. Engine entries are cut out of the
// whole file by the index: scripts are descrambled and given ".CMP", pictures are decoded and
// written as PNG, and music pieces are written under their bare entry name.
int Extract(const std::string& path, const std::string& folder) {
  std::vector<uint8_t> magic;
  const Family family = Detect(path, &magic);
  if (family == Family::Unknown) {
    Fail(path, "neither an engine archive nor a kit-format archive this build can read");
    return 1;
  }
  std::error_code ec;
  fs::create_directories(folder, ec);
  std::set<std::string> written;
  if (family == Family::Kit) {
    std::optional<resources::ArchiveContext> c = resources::OpenArchiveFile(path);
    // A folder that cannot be made is reported once and not walked into: each
    // entry below it would fail the same way.
    resources::WalkArchiveEntries(*c, [&](const std::string& name, const resources::KitFileEntry& e) {
      fs::path target(folder);
      for (std::size_t i = 0; i <= name.size();) {
        std::size_t j = i;
        // Only a single-byte backslash separates parts; a Shift-JIS trail byte equal to '\' stays
        // inside its character.
        while (j < name.size() && !(platform::SjisCharLength(name, j) == 1 && name[j] == '\\')) {
          j += platform::SjisCharLength(name, j);
        }
        // Each part is checked on its own, so an empty part (a leading, doubled or trailing
        // backslash) or ".." fails the whole entry.
        const std::optional<std::string> part = SafeFileName(ToUtf8(name.substr(i, j - i)));
        if (!part) {
          Fail(path, ToUtf8(name) + ": the entry name cannot be a file name");
          return false;
        }
        target /= *part;
        i = j + 1;
      }
      if (resources::IsKitDirectory(e)) {
        fs::create_directories(target, ec);
        if (ec) {
          Fail(path, ToUtf8(name) + ": cannot make the folder: " + ec.message());
          return false;
        }
        // True walks into the folder just made; files and failures return false, as they have
        // nothing below them.
        return true;
      }
      std::vector<uint8_t> data;
      if (!resources::ReadArchiveEntryData(*c, e, &data)) {
        Fail(path, ToUtf8(name) + ": the entry is damaged");
        return false;
      }
      // A parent that cannot be made shows up as the write's own failure.
      fs::create_directories(target.parent_path(), ec);
      ExtractFile(path, ToUtf8(name), target.string(), data, written);
      return false;
    });
    resources::CloseArchiveFile(*c);
    return gFailures ? 1 : 0;
  }
  const std::optional<resources::EngineArchiveIndex> index = ReadIndex(path, family);
  if (!index) return 1;
  // The whole archive is read once and each entry is copied out of it by offset and size.
  const std::optional<std::vector<uint8_t>> whole = ReadFile(path);
  if (!whole) return 1;
  for (int i = 0; i < index->names.Count(); ++i) {
    const std::string name = ToUtf8(index->names.At(i));
    const std::optional<std::string> file = SafeFileName(name);
    if (!file) {
      Fail(path, name + ": the entry name cannot be a file name");
      continue;
    }
    // The index keeps only entries that lie inside the file.
    std::vector<uint8_t> data(whole->begin() + index->offsets[i],
                              whole->begin() + index->offsets[i] + index->sizes[i]);
    const std::string target = (fs::path(folder) / *file).string();
    if (family == Family::Script) {
      resources::DescrambleScriptBytes(data);
      ExtractFile(path, name, target + ".CMP", data, written);
    } else if (family == Family::Picture) {
      int width = 0;
      int height = 0;
      const std::optional<std::vector<uint8_t>> pixels = resources::DecodePackedPicturePixels(data, &width, &height);
      if (!pixels) {
        Fail(path, name + ": the packed picture is damaged");
        continue;
      }
      const std::vector<uint8_t> png = platform::EncodePngBytes(*pixels, width, height);
      if (png.empty()) {
        Fail(target + ".png", "cannot encode the PNG");
      } else {
        ExtractFile(path, name, target + ".png", png, written);
      }
    } else {
      ExtractFile(path, name, target, data, written);
    }
  }
  return gFailures ? 1 : 0;
}

}  // namespace

// --help anywhere wins, even where it would be an option's value. Exit status: 0 done, 1 an input
// or output failed, 2 wrong use.
int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(kUsage, stdout);
      return 0;
    }
  }
  if (argc < 3) return Usage();
  const std::string verb = argv[1];
  std::vector<std::string> rest(argv + 2, argv + argc);
  // list and extract are tested before the generic count check because they take one and two
  // operands, not an output followed by inputs.
  if (verb == "list" && rest.size() == 1) return List(rest[0]);
  if (verb == "extract" && rest.size() == 2) return Extract(rest[0], rest[1]);
  if (rest.size() < 2) return Usage();
  const std::string out = rest[0];
  const std::vector<std::string> args(rest.begin() + 1, rest.end());
  if (verb == "scripts") return PackScripts(out, args);
  if (verb == "pictures") return PackPictures(out, args);
  if (verb == "music") return PackMusic(out, args);
  // Here rest[0] is the input picture and rest[1] the output, with the options after them; for
  // kit, rest[1] is the folder.
  if (verb == "picture") return PackOnePicture(rest[0], rest[1], std::vector<std::string>(rest.begin() + 2, rest.end()));
  if (verb == "kit") return PackKit(out, rest[1], std::vector<std::string>(rest.begin() + 2, rest.end()));
  return Usage();
}
