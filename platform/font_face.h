// Font faces for the glyph atlas: face lookup through fontconfig, glyph outlines
// and metrics through FreeType. The engine names faces as Windows does ("ＭＳ 明朝",
// "ＭＳ ゴシック", "メイリオ"); those names resolve to the IPA fonts, which share
// their metrics. Glyphs come out in 65 grey levels (0 to 64), the form the atlas
// rasteriser was written for.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace koru::platform {

// Unicode code point of a Shift-JIS character code (one byte, or lead * 256 +
// trail) through CP932; 0 when the code maps to nothing.
char32_t SjisCodeToCodePoint(uint16_t code);

// A font file and the face inside it.
struct FontFileRef {
  std::string path;
  int index = 0;
  bool bold = false;  // the file's face is itself bold (no synthetic emboldening needed)
};

// The font file that serves the face `faceSjis` (the engine's face name, Shift-JIS):
// the installed face that has the name among its family names, in any language; else,
// for a Windows default face, the IPA font that stands in for it; else the best
// Japanese face installed. An empty path when fontconfig finds nothing at all.
FontFileRef FindFontFile(std::string_view faceSjis, bool bold);

// A face as fontconfig lists it: each of its family names (UTF-8) with the language
// fontconfig gives for it ("" when it gives none), in fontconfig's order.
struct FaceFamily {
  std::string name;
  std::string language;
};
using InstalledFace = std::vector<FaceFamily>;

// The installed faces that cover Japanese.
std::vector<InstalledFace> ListInstalledJapaneseFaces();

// The language of a locale as the variables LC_ALL, LC_MESSAGES and LANG give it, the
// first set one counting ("ja" for "ja_JP.UTF-8"); "" for the C and POSIX locales or
// when none is set.
std::string LocaleLanguage(const char* lcAll, const char* lcMessages, const char* lang);
// The player's language, from this process's environment.
std::string PlayerLanguage();

// The font chooser's names for `faces`, as Shift-JIS, sorted.
std::vector<std::string> ChooserFaceNames(const std::vector<InstalledFace>& faces, std::string_view language);

// The faces ListJapaneseFaces reads and the language it names them in. A test fixes
// them here; std::nullopt goes back to the installed faces and the player's language.
struct FaceCatalogue {
  std::vector<InstalledFace> faces;
  std::string language;
};
void SetFaceCatalogueForTests(std::optional<FaceCatalogue> catalogue);

// Installed faces that cover Japanese, as Shift-JIS names, sorted, without the
// vertical-writing faces (names beginning with "@").
std::vector<std::string> ListJapaneseFaces();

// The name the chooser lists (ChooserFaceNames in `language`) for the face of `faces`
// that has `faceSjis` among its family names, in any language and letter case; ""
// when no face has it.
std::string ChooserNameOfFace(const std::vector<InstalledFace>& faces, std::string_view language,
                              std::string_view faceSjis);
// The same over the faces and the language ListJapaneseFaces reads.
std::string ListedNameOfFace(std::string_view faceSjis);
// The chooser's name of the face that draws `faceSjis`: the face of that name or, for
// a Windows face that no face is named, the face that stands in for it (as
// FindFontFile takes them); "" when neither is installed.
std::string ListedNameOfFaceDrawing(std::string_view faceSjis);

// One glyph's outline rendered as the Windows grey-bitmap call gives it.
struct GlyphBitmap {
  int width = 0;    // black box
  int height = 0;
  int pitch = 0;    // bytes per row: width rounded up to a multiple of 4
  int originX = 0;  // left edge of the box from the pen position
  int originY = 0;  // top of the box above the baseline
  std::vector<uint8_t> levels;  // pitch * height values 0 to 64, rows top-down
};

// A face opened at one size. Each rasteriser owns its own FreeType library, so
// separate rasterisers may be used from separate threads.
class FontRasterizer {
 public:
  FontRasterizer();
  ~FontRasterizer();
  FontRasterizer(const FontRasterizer&) = delete;
  FontRasterizer& operator=(const FontRasterizer&) = delete;

  bool Open(const FontFileRef& ref, bool bold);
  bool IsOpen() const;
  // Sets the em height from a point size at `dpi` dots per inch.
  bool SetPointSize(int points, int dpi = 96);
  // Distance from the top of a text line to the baseline, in whole pixels.
  int Ascent() const;
  // Renders the outline of `codePoint`. False when the face has no glyph for it,
  // the glyph is blank, or the bitmap would exceed `maxBytes`.
  bool RenderGray65(char32_t codePoint, GlyphBitmap* out, std::size_t maxBytes = 65536);

 private:
  struct Impl;
  Impl* impl_;
};

}  // namespace koru::platform
