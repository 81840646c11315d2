#include "platform/font_face.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include <iconv.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include "platform/fresh_state.h"
#include "platform/sjis.h"
#include "platform/vector_level.h"

#if defined(KORU_X86)
#include <emmintrin.h>
#endif

namespace koru::platform {

namespace {

// Every Shift-JIS code is converted once, in one go, the first time any is asked for.
const std::array<char32_t, 65536>& SjisTable() {
  static std::array<char32_t, 65536> table{};
  static std::once_flag once;
  std::call_once(once, [] {
    iconv_t cd = iconv_open("UTF-32LE", "CP932");
    if (cd == reinterpret_cast<iconv_t>(-1)) return;
    auto convert = [&](const char* bytes, std::size_t n) -> char32_t {
      char in[2];
      std::memcpy(in, bytes, n);
      char* inp = in;
      std::size_t inleft = n;
      uint8_t out[8] = {};
      char* outp = reinterpret_cast<char*>(out);
      std::size_t outleft = sizeof out;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
      if (iconv(cd, &inp, &inleft, &outp, &outleft) == static_cast<std::size_t>(-1)) return 0;
      if (sizeof out - outleft != 4) return 0;  // one character exactly
      return static_cast<char32_t>(out[0] | (out[1] << 8) | (out[2] << 16) | (out[3] << 24));
    };
    for (int b = 0; b < 256; ++b) {
      if (IsSjisLeadByte(static_cast<unsigned char>(b))) continue;
      const char c = static_cast<char>(b);
      table[static_cast<std::size_t>(b)] = convert(&c, 1);
    }
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
      if (!IsSjisLeadByte(static_cast<unsigned char>(lead))) continue;
      for (int trail = 0x40; trail <= 0xFC; ++trail) {
        if (trail == 0x7F) continue;
        const char bytes[2] = {static_cast<char>(lead), static_cast<char>(trail)};
        table[static_cast<std::size_t>(lead * 256 + trail)] = convert(bytes, 2);
      }
    }
    iconv_close(cd);
  });
  return table;
}

// The Windows faces the games name, and the installed faces that stand in for them.
struct FaceAlias {
  const char* windowsUtf8;
  const char* family;
};
constexpr FaceAlias kFaceAliases[] = {
    {"ＭＳ 明朝", "IPAMincho"},       {"ＭＳ Ｐ明朝", "IPAPMincho"},
    {"ＭＳ ゴシック", "IPAGothic"},   {"ＭＳ Ｐゴシック", "IPAPGothic"},
    {"メイリオ", "IPAGothic"},
};

std::once_flag gFcInitOnce;
KORU_PROCESS_WIDE(Fontconfig, "fontconfig reads the machine's fonts once for the process", gFcInitOnce);
void EnsureFontconfig() {
  std::call_once(gFcInitOnce, [] {
    // Released at exit: the library keeps its configuration otherwise, which the
    // leak checker reports.
    if (FcInit()) std::atexit(FcFini);
  });
}

// fontconfig's best face for `family` (UTF-8; empty asks for none), and whether that
// face has `family` among its names, in whatever language.
struct FamilyMatch {
  FontFileRef ref;
  bool named = false;
};

FamilyMatch MatchFamily(const std::string& family, bool bold) {
  FamilyMatch found;
  FontFileRef& ref = found.ref;
  FcPattern* pattern = FcPatternCreate();
  if (!pattern) return found;
  if (!family.empty()) {
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  }
  // Japanese coverage decides among the fall-backs when the family is not installed.
  FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
  FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  if (match) {
    FcChar8* file = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
      ref.path = reinterpret_cast<const char*>(file);
    }
    int index = 0;
    if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch) ref.index = index;
    int weight = FC_WEIGHT_REGULAR;
    if (FcPatternGetInteger(match, FC_WEIGHT, 0, &weight) == FcResultMatch) {
      ref.bold = weight >= FC_WEIGHT_DEMIBOLD;
    }
    FcChar8* name = nullptr;
    for (int k = 0; !family.empty() && FcPatternGetString(match, FC_FAMILY, k, &name) == FcResultMatch; ++k) {
      found.named = found.named ||
                    FcStrCmpIgnoreCase(name, reinterpret_cast<const FcChar8*>(family.c_str())) == 0;
    }
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  return found;
}

}  // namespace

char32_t SjisCodeToCodePoint(uint16_t code) { return SjisTable()[code]; }

FontFileRef FindFontFile(std::string_view faceSjis, bool bold) {
  EnsureFontconfig();
  const std::string family = SjisToUtf8(faceSjis).value_or(std::string());
  // A face installed under the name is that name's face, by any of its names; a
  // Windows face that is not installed goes to the face that stands in for it.
  FamilyMatch found = MatchFamily(family, bold);
  if (found.named) return found.ref;
  for (const FaceAlias& alias : kFaceAliases) {
    if (family == alias.windowsUtf8) return MatchFamily(alias.family, bold).ref;
  }
  return found.ref;
}

std::vector<InstalledFace> ListInstalledJapaneseFaces() {
  EnsureFontconfig();
  std::vector<InstalledFace> faces;
  FcPattern* pattern = FcPatternCreate();
  if (!pattern) return faces;
  FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_FAMILYLANG, nullptr);
  FcFontSet* set = objects ? FcFontList(nullptr, pattern, objects) : nullptr;
  if (set) {
    for (int i = 0; i < set->nfont; ++i) {
      InstalledFace face;
      FcChar8* name = nullptr;
      for (int k = 0; FcPatternGetString(set->fonts[i], FC_FAMILY, k, &name) == FcResultMatch; ++k) {
        FcChar8* language = nullptr;
        const bool given = FcPatternGetString(set->fonts[i], FC_FAMILYLANG, k, &language) == FcResultMatch && language;
        face.push_back({reinterpret_cast<const char*>(name), given ? reinterpret_cast<const char*>(language) : ""});
      }
      faces.push_back(std::move(face));
    }
    FcFontSetDestroy(set);
  }
  if (objects) FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  return faces;
}

std::string LocaleLanguage(const char* lcAll, const char* lcMessages, const char* lang) {
  for (const char* value : {lcAll, lcMessages, lang}) {
    if (value == nullptr || *value == '\0') continue;
    const std::string_view locale(value);
    const std::string_view language = locale.substr(0, locale.find_first_of("_.@"));
    if (language == "C" || language == "POSIX") return std::string();
    return std::string(language);
  }
  return std::string();
}

std::string PlayerLanguage() {
  return LocaleLanguage(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG"));
}

namespace {

// "ja" of "ja", "zh" of "zh-tw": the part of a language tag that names the language.
std::string_view PrimaryLanguage(std::string_view tag) { return tag.substr(0, tag.find_first_of("-_")); }

// The name a face is listed under: its first name in `language`, else its first
// English one, else its first; a name Shift-JIS cannot hold, and a vertical face's
// name, give way to the next. Empty when none will do.
std::string ListedName(const InstalledFace& face, std::string_view language) {
  std::vector<const FaceFamily*> order;
  auto add = [&](auto&& wanted) {
    for (const FaceFamily& family : face) {
      if (wanted(family)) order.push_back(&family);
    }
  };
  if (!language.empty()) add([&](const FaceFamily& f) { return PrimaryLanguage(f.language) == language; });
  add([](const FaceFamily& f) { return PrimaryLanguage(f.language) == "en"; });
  add([](const FaceFamily&) { return true; });
  for (const FaceFamily* family : order) {
    std::optional<std::string> sjis = Utf8ToSjis(family->name);
    if (sjis && !sjis->empty() && (*sjis)[0] != '@') return *sjis;
  }
  return std::string();
}

}  // namespace

std::vector<std::string> ChooserFaceNames(const std::vector<InstalledFace>& faces, std::string_view language) {
  // fontconfig gives each face under every name it has (IPAGothic and IPAゴシック):
  // the player sees one entry per face. Two files of one face give one entry.
  std::vector<std::string> names;
  for (const InstalledFace& face : faces) {
    std::string name = ListedName(face, PrimaryLanguage(language));
    if (!name.empty()) names.push_back(std::move(name));
  }
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

namespace {
// A test's own input, as the machine's faces are: the program's reset of its state
// at start leaves it as the test set it.
std::optional<FaceCatalogue>& CatalogueForTests() {
  static std::optional<FaceCatalogue> catalogue;
  return catalogue;
}
KORU_PROCESS_WIDE(FaceCatalogue, "a test's own input, as the machine's faces are", CatalogueForTests());
}  // namespace

void SetFaceCatalogueForTests(std::optional<FaceCatalogue> catalogue) { CatalogueForTests() = std::move(catalogue); }

std::vector<std::string> ListJapaneseFaces() {
  if (const std::optional<FaceCatalogue>& set = CatalogueForTests()) return ChooserFaceNames(set->faces, set->language);
  return ChooserFaceNames(ListInstalledJapaneseFaces(), PlayerLanguage());
}

std::string ChooserNameOfFace(const std::vector<InstalledFace>& faces, std::string_view language,
                              std::string_view faceSjis) {
  for (const InstalledFace& face : faces) {
    for (const FaceFamily& family : face) {
      const std::optional<std::string> sjis = Utf8ToSjis(family.name);
      if (sjis && SjisEqualsNoCase(*sjis, faceSjis)) return ListedName(face, PrimaryLanguage(language));
    }
  }
  return std::string();
}

std::string ListedNameOfFace(std::string_view faceSjis) {
  if (const std::optional<FaceCatalogue>& set = CatalogueForTests()) {
    return ChooserNameOfFace(set->faces, set->language, faceSjis);
  }
  return ChooserNameOfFace(ListInstalledJapaneseFaces(), PlayerLanguage(), faceSjis);
}

std::string ListedNameOfFaceDrawing(std::string_view faceSjis) {
  std::string listed = ListedNameOfFace(faceSjis);
  const std::string utf8 = SjisToUtf8(faceSjis).value_or(std::string());
  for (const FaceAlias& alias : kFaceAliases) {
    if (listed.empty() && utf8 == alias.windowsUtf8) listed = ListedNameOfFace(alias.family);
  }
  return listed;
}

struct FontRasterizer::Impl {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  bool syntheticBold = false;
  int ascent = 0;
  int tableLevels = 0;
  uint8_t levelTable[256] = {};
};

FontRasterizer::FontRasterizer() : impl_(new Impl) {}

FontRasterizer::~FontRasterizer() {
  if (impl_->face) FT_Done_Face(impl_->face);
  if (impl_->library) FT_Done_FreeType(impl_->library);
  delete impl_;
}

bool FontRasterizer::Open(const FontFileRef& ref, bool bold) {
  if (impl_->face) {
    FT_Done_Face(impl_->face);
    impl_->face = nullptr;
  }
  if (!impl_->library && FT_Init_FreeType(&impl_->library) != 0) return false;
  if (ref.path.empty()) return false;
  if (FT_New_Face(impl_->library, ref.path.c_str(), ref.index, &impl_->face) != 0) {
    impl_->face = nullptr;
    return false;
  }
  FT_Select_Charmap(impl_->face, FT_ENCODING_UNICODE);
  impl_->syntheticBold = bold && !ref.bold;
  return true;
}

bool FontRasterizer::IsOpen() const { return impl_->face != nullptr; }

bool FontRasterizer::SetPointSize(int points, int dpi) {
  if (!impl_->face || points <= 0 || dpi <= 0) return false;
  // The em height in whole pixels, rounded as Windows sizes a font of that many points.
  const int em = (points * dpi + 36) / 72;
  if (FT_Set_Pixel_Sizes(impl_->face, 0, static_cast<FT_UInt>(em)) != 0) return false;
  // The Windows text metrics take the ascent from the OS/2 table's Windows ascent.
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(impl_->face, FT_SFNT_OS2));
  const int upem = impl_->face->units_per_EM;
  if (os2 && os2->version != 0xFFFF && upem > 0) {
    impl_->ascent = (os2->usWinAscent * em + upem / 2) / upem;
  } else {
    impl_->ascent = static_cast<int>((impl_->face->size->metrics.ascender + 63) >> 6);
  }
  return true;
}

int FontRasterizer::Ascent() const { return impl_->ascent; }

bool FontRasterizer::RenderGray65(char32_t codePoint, GlyphBitmap* out, std::size_t maxBytes) {
  FT_Face face = impl_->face;
  if (!face || codePoint == 0) return false;
  const FT_UInt index = FT_Get_Char_Index(face, codePoint);
  if (index == 0) return false;
  auto render = [&](FT_Int32 hinting) {
    if (FT_Load_Glyph(face, index, FT_LOAD_NO_BITMAP | hinting) != 0) return false;
    if (face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return false;
    if (impl_->syntheticBold) FT_GlyphSlot_Embolden(face->glyph);
    return FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) == 0;
  };
  if (!render(FT_LOAD_TARGET_NORMAL)) return false;
  // The hinter may snap a thin bar (the IPA faces' "_" at most sizes) to no
  // height at all; such an outline is drawn as it is, unhinted.
  if ((face->glyph->bitmap.width == 0 || face->glyph->bitmap.rows == 0) && face->glyph->outline.n_contours > 0 &&
      !render(FT_LOAD_NO_HINTING)) {
    return false;
  }
  const FT_Bitmap& bm = face->glyph->bitmap;
  if (bm.width == 0 || bm.rows == 0 || bm.pixel_mode != FT_PIXEL_MODE_GRAY) return false;
  const int width = static_cast<int>(bm.width);
  const int height = static_cast<int>(bm.rows);
  const int pitch = (width + 3) & ~3;
  if (static_cast<std::size_t>(pitch) * static_cast<std::size_t>(height) > maxBytes) return false;
  out->width = width;
  out->height = height;
  out->pitch = pitch;
  out->originX = face->glyph->bitmap_left;
  out->originY = face->glyph->bitmap_top;
  out->levels.assign(static_cast<std::size_t>(pitch) * static_cast<std::size_t>(height), 0);
  // 256 grey levels to 65, rounded, through a table made once per bitmap depth.
  const int levels = bm.num_grays > 1 ? bm.num_grays - 1 : 255;
  if (levels != impl_->tableLevels) {
    for (int v = 0; v < 256; ++v) impl_->levelTable[v] = static_cast<uint8_t>(std::min(64, (v * 64 + levels / 2) / levels));
    impl_->tableLevels = levels;
  }
  for (int y = 0; y < height; ++y) {
    const uint8_t* src = bm.buffer + static_cast<std::ptrdiff_t>(y) * bm.pitch;
    uint8_t* dst = out->levels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(pitch);
    int x = 0;
#if defined(KORU_X86)
    // 255 levels to 64, rounded: v * 64 / 255 to nearest is the table's value,
    // computed sixteen at a time as the drawing layer's rounded product.
    if (levels == 255) {
      const __m128i zero = _mm_setzero_si128();
      auto scale = [](__m128i v) {
        const __m128i t = _mm_add_epi16(_mm_slli_epi16(v, 6), _mm_set1_epi16(128));
        return _mm_mulhi_epu16(t, _mm_set1_epi16(257));
      };
      for (; x + 16 <= width; x += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x));
        const __m128i out16 = _mm_packus_epi16(scale(_mm_unpacklo_epi8(v, zero)), scale(_mm_unpackhi_epi8(v, zero)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x), out16);
      }
    }
#endif
    for (; x < width; ++x) dst[x] = impl_->levelTable[src[x]];
  }
  return true;
}

}  // namespace koru::platform
