// The glyph atlas: one pre-rendered cell for every one-byte character and every
// two-byte Shift-JIS character of the main ranges, each cell two 8-bit planes (the
// glyph's intensity, then a soft thickened edge that serves as its alpha), kept in
// "_FONTSET.KRU" between runs. The same rasteriser renders single glyphs at a free
// pixel size for ruby and enlarged text.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/fresh_state.h"
#include "platform/read_only_file.h"
#include "platform/string_list.h"
#include "state/config_record.h"

namespace koru::presentation {

inline constexpr int kGlyphAtlasCells = 9264;
inline constexpr int kFontAtlasHeaderBytes = 128;
inline constexpr int kFontAtlasFaceBytes = 120;
inline constexpr int kGaijiMax = 100;
inline const char* const kFontAtlasFileName = "_FONTSET.KRU";

// The font settings the atlas is made with come from the settings (registry
// "FONT_NAME", "FONT_BOLD", "FONT_ADJ", "FONT_Y_ADJ", "FONT_PRIMITIVE"); gFontSize
// is the record's base size plus the adjustment.
using state::gFontAdjust;
using state::gFontBold;
using state::gFontName;
using state::gFontPrimitive;
using state::gFontSize;
using state::gFontYAdjust;

// Cell size: width gFontSize + 12, height gFontSize + 22, two planes.
inline int32_t gGlyphCellWidth = 0;
inline int32_t gGlyphCellHeight = 0;
inline int32_t gGlyphCellBytes = 0;
// The atlas's bytes: the program's own after a build, or the cells of the atlas
// file, each read from the file the first time it is asked for, so that a start
// reads (and keeps in memory) only the glyphs it draws. Whole-atlas access
// (data(), begin(), ...) reads a file-backed atlas whole first, and the atlas is
// then the program's own.
class GlyphAtlasBytes {
 public:
  std::size_t size() const { return file_.IsOpen() ? cells_ * cellBytes_ : owned_.size(); }
  bool empty() const { return size() == 0; }
  const uint8_t* data() const {
    MakeOwned();
    return owned_.data();
  }
  uint8_t* data() {
    MakeOwned();
    return owned_.data();
  }
  const uint8_t* begin() const { return data(); }
  const uint8_t* end() const { return data() + size(); }
  uint8_t* begin() { return data(); }
  uint8_t* end() { return data() + size(); }
  uint8_t operator[](std::size_t i) const { return data()[i]; }
  uint8_t& operator[](std::size_t i) { return data()[i]; }
  void assign(std::size_t n, uint8_t value);
  void clear() { assign(0, 0); }
  // `bytes` bytes from byte `offset` of the atlas, or null past its end. A
  // file-backed atlas reads only the cell asked for (whole cells of the size
  // it was opened with; a piece of another size reads the atlas whole).
  const uint8_t* Piece(std::size_t offset, std::size_t bytes) const;
  // Takes `cells` cells of `cellBytes` from byte `offset` of the file on as the atlas.
  void UseFile(platform::ReadOnlyFile file, std::size_t offset, std::size_t cellBytes, std::size_t cells);
  bool IsReadFromFile() const { return file_.IsOpen(); }
  operator std::vector<uint8_t>() const { return std::vector<uint8_t>(begin(), end()); }
  friend bool operator==(const GlyphAtlasBytes& a, const std::vector<uint8_t>& b) {
    return a.size() == b.size() && std::equal(b.begin(), b.end(), a.begin());
  }

 private:
  void MakeOwned() const;
  mutable std::vector<uint8_t> owned_;
  mutable platform::ReadOnlyFile file_;
  std::size_t fileOffset_ = 0;
  std::size_t cellBytes_ = 0;
  std::size_t cells_ = 0;
  mutable std::vector<std::unique_ptr<uint8_t[]>> read_;  // the cells read so far
};

// kGlyphAtlasCells cells of gGlyphCellBytes each; replaced whole on every build.
inline GlyphAtlasBytes gGlyphAtlas;

// The two planes of the last free-size glyph: (size + 12) x (size + 20) each.
inline std::vector<uint8_t> gFreeSizeGlyphBuffer;
inline int32_t gFreeSizeGlyphWidth = 0;
inline int32_t gFreeSizeGlyphHeight = 0;

// Characters drawn from pictures (two bytes each, from "_system" "GAIJI") and the
// soft image of each (index = byte position / 2; -1 none).
inline std::string gGaijiChars;
inline int32_t gGaijiGraphs[kGaijiMax] = {
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

// Threads used to build the atlas; 0 chooses from the processor count. The cells
// come out the same whatever the number.
inline int32_t gFontAtlasThreads = 0;

// Atlas glyph number of a character code: one-byte 32-223, two-byte with lead
// 0x81-0x9F or 0xE0-0xEF and trail 0x40-0xFC; -1 for every other code.
int GlyphNumber(int code);

// True for the codes whose cells the atlas build draws.
bool IsDrawnAtlasCode(int code);

// Cell size from gFontSize.
void SetGlyphCellSize();

// The two planes of atlas glyph `glyphNumber`, or null when there is none.
const uint8_t* GlyphCellPlanes(int glyphNumber);

// Writes the font settings to the registry and renders every cell. The atlas
// file is written later (SaveBuiltFontAtlas), off the path to the first frame.
void BuildFontAtlas();

// Writes the atlas file when the atlas was built since the last write
// (atomically; a failed write leaves no file behind). The frame loop calls it
// after every pass (nothing to do in almost all), so that a built atlas is
// written once the frame after the build is shown.
void SaveBuiltFontAtlas();

// Takes the atlas file (its cells read as they are drawn) when its cell size
// and face match gFontName and it holds every cell; false (atlas untouched)
// otherwise.
bool LoadFontAtlasFile();

// The start-up's choice: reuse the file when it matches, else build the atlas.
// Sets the cell size first.
void LoadOrBuildFontAtlas();

// size 0: renders the code's atlas cell; size above 0: renders the glyph at that
// pixel size into gFreeSizeGlyphBuffer.
void RenderGlyph(int code, int size);

// One blur pass over a w x h plane: every pixel off the border becomes the
// weighted sum of its neighbourhood times a / 2048, 255 at most; the border of
// `target` is not written.
void BlurPlane(const uint8_t* source, uint8_t* target, int width, int height, int factor);

// The edge plane of an intensity plane: three 1.5x passes over one 2x pass.
// `edge` must come cleared; `work` is scratch of the same size.
void BuildEdgePlane(const uint8_t* intensity, uint8_t* edge, uint8_t* work, int width, int height);

// The installed faces the font chooser offers (Shift-JIS names), listed the first
// time they are asked for: fontconfig's reading of the machine's fonts would cost
// the start more than anything else it does before the first frame, and only the
// chooser shows them. gFontNames holds the list once gFontNamesListed (a test may
// set both); gDefaultFontFace is the face used when the settings name none.
const platform::StringList& FontNames();
inline platform::StringList gFontNames;
inline bool gFontNamesListed = false;
inline std::string gDefaultFontFace;

KORU_FRESH_STATE(FontAtlas, gGlyphCellWidth, gGlyphCellHeight, gGlyphCellBytes, gGlyphAtlas, gFreeSizeGlyphBuffer,
    gFreeSizeGlyphWidth, gFreeSizeGlyphHeight, gGaijiChars, gGaijiGraphs, gFontAtlasThreads, gFontNames,
    gFontNamesListed, gDefaultFontFace);

}  // namespace koru::presentation
