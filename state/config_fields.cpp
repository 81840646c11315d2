/*
 * Holds the one table of record fields and the routines that move bytes between a record and a
 * ConfigRecord. Each row pairs a name, an offset, an element count and stride, a part list and an
 * accessor; the accessor, through the PartOf overloads, turns an element and part index into a
 * FieldRef pointing into a ConfigRecord. DecodeConfigRecord walks every row, element and part,
 * finds the byte place with PartOffset and lets DecodePart fill the member. EncodePart and the
 * range functions serve the other direction, one part at a time.
 */
#include "state/config_fields.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace koru::state {
namespace {

using T = FieldType;

// Single-part lists sit at offset 0 with the whole element as their width, so SizeOf gives the
// number's size or the text width as the stride: 2 for kInt16, 16 for kText16.
constexpr FieldPart kInt8[] = {{T::kInt8, 0, 1, "value"}};
constexpr FieldPart kUInt8[] = {{T::kUInt8, 0, 1, "value"}};
constexpr FieldPart kInt16[] = {{T::kInt16, 0, 2, "value"}};
constexpr FieldPart kUInt16[] = {{T::kUInt16, 0, 2, "value"}};
constexpr FieldPart kUInt32[] = {{T::kUInt32, 0, 4, "value"}};
constexpr FieldPart kText64[] = {{T::kText, 0, 64, "text"}};
constexpr FieldPart kText32[] = {{T::kText, 0, 32, "text"}};
constexpr FieldPart kText16[] = {{T::kText, 0, 16, "text"}};
// SizeOf gives 6 + 2 = 8 bytes, so rects0to31 at 0x2f8 ends at 0x2f8 + 32 * 8 = 0x3f8, where
// rect71 starts.
constexpr FieldPart kRect[] = {
    {T::kInt16, 0, 2, "left"}, {T::kInt16, 2, 2, "top"}, {T::kInt16, 4, 2, "right"}, {T::kInt16, 6, 2, "bottom"}};
constexpr FieldPart kPoint[] = {{T::kInt16, 0, 2, "x"}, {T::kInt16, 2, 2, "y"}};
// Part order must match PartOf(ConfigNamedRect&): part 0 is the prefix, parts 1-4 are the rect's
// parts 0-3. At 12 bytes an element, 16 elements from 0x400 end at 0x4c0.
constexpr FieldPart kNamedRect[] = {{T::kText, 0, 4, "prefix"}, {T::kInt16, 4, 2, "left"},
                                    {T::kInt16, 6, 2, "top"},   {T::kInt16, 8, 2, "right"},
                                    {T::kInt16, 10, 2, "bottom"}};
// 34 bytes an element, so four groups from 0x4c0 end at 0x548, where rects82to88 starts. PartOf
// maps part p above 0 to rect (p - 1) / 4, part (p - 1) % 4: part 6 is rect 1's top, at element
// offset 12.
constexpr FieldPart kRectGroup[] = {
    {T::kUInt16, 0, 2, "variable"},
    {T::kInt16, 2, 2, "left"},   {T::kInt16, 4, 2, "top"},   {T::kInt16, 6, 2, "right"},  {T::kInt16, 8, 2, "bottom"},
    {T::kInt16, 10, 2, "left"},  {T::kInt16, 12, 2, "top"},  {T::kInt16, 14, 2, "right"}, {T::kInt16, 16, 2, "bottom"},
    {T::kInt16, 18, 2, "left"},  {T::kInt16, 20, 2, "top"},  {T::kInt16, 22, 2, "right"}, {T::kInt16, 24, 2, "bottom"},
    {T::kInt16, 26, 2, "left"},  {T::kInt16, 28, 2, "top"},  {T::kInt16, 30, 2, "right"}, {T::kInt16, 32, 2, "bottom"}};

// A plain number or text has one part, so the index is ignored; each overload's part order must
// follow its FieldPart list.
FieldRef PartOf(int32_t& v, int) { return {&v, nullptr}; }
FieldRef PartOf(std::string& s, int) { return {nullptr, &s}; }
// The part index must be 0-3 here.
FieldRef PartOf(ConfigRect& r, int p) {
  int32_t* const v[] = {&r.left, &r.top, &r.right, &r.bottom};
  return {v[p], nullptr};
}
FieldRef PartOf(ConfigPoint& pt, int p) { return {p == 0 ? &pt.x : &pt.y, nullptr}; }
FieldRef PartOf(ConfigNamedRect& n, int p) { return p == 0 ? FieldRef{nullptr, &n.prefix} : PartOf(n.rect, p - 1); }
FieldRef PartOf(ConfigRectGroup& g, int p) {
  return p == 0 ? FieldRef{&g.variable, nullptr} : PartOf(g.rects[(p - 1) / 4], (p - 1) % 4);
}

// The member is reached through the member pointer and indexed by element only when it is an
// array; single fields have count 1, so DecodeConfigRecord only ever passes element 0 for them.
template <auto Member>
FieldRef Access(ConfigRecord& c, int element, int part) {
  auto& m = c.*Member;
  if constexpr (std::is_array_v<std::remove_reference_t<decltype(m)>>) {
    return PartOf(m[element], part);
  } else {
    return PartOf(m, part);
  }
}

// Element size of a part list: the end of its last part.
template <std::size_t N>
constexpr uint16_t SizeOf(const FieldPart (&parts)[N]) {
  return static_cast<uint16_t>(parts[N - 1].offset + parts[N - 1].width);
}

// The row's name is the stringized member name, so it always matches its ConfigRecord member;
// KORU_FIELD and KORU_LIST take the stride from the part list, so elements sit back to back.
#define KORU_ARRAY(name, offset, count, stride, parts) \
  RecordField { #name, offset, count, stride, parts, &Access<&ConfigRecord::name> }
#define KORU_FIELD(name, offset, parts) KORU_ARRAY(name, offset, 1, SizeOf(parts), parts)
#define KORU_LIST(name, offset, count, parts) KORU_ARRAY(name, offset, count, SizeOf(parts), parts)

// Rows are in offset order; loopSeUsesSeVolume repeats rect275's offset and slotTimeFontSize
// repeats slotDateFontSize's, so each decodes the same byte as its partner. The last part ends at
// 0x7e0 + 32 = 0x800, inside the 4096-byte record; bytes no row covers are never read.
constexpr RecordField kFields[] = {
    KORU_FIELD(gameName, 0x000, kText64),
    KORU_FIELD(windowTitle, 0x040, kText64),
    KORU_FIELD(registryKey, 0x080, kText32),
    KORU_FIELD(registrySection, 0x0a0, kText32),
    KORU_LIST(defaultNames, 0x0c0, 4, kText16),
    KORU_LIST(bgmLoopPoints, 0x180, 32, kUInt16),
    KORU_FIELD(screenWidth, 0x200, kInt16),
    KORU_FIELD(screenHeight, 0x202, kInt16),
    KORU_FIELD(fontFace, 0x204, kUInt8),
    KORU_FIELD(preferMeiryo, 0x205, kUInt8),
    KORU_FIELD(fontSizeBase, 0x206, kUInt8),
    KORU_FIELD(screenSizePreset, 0x208, kUInt8),
    KORU_FIELD(indentMode, 0x20a, kUInt8),
    KORU_FIELD(autoTextGrid, 0x20b, kUInt8),
    KORU_FIELD(clickWaitMode, 0x20c, kUInt8),
    KORU_FIELD(namePlateCentred, 0x20d, kUInt8),
    KORU_FIELD(speakerBracketMode, 0x20e, kUInt8),
    KORU_FIELD(windowSizePolicy, 0x20f, kUInt8),
    KORU_FIELD(charPitch, 0x210, kInt16),
    KORU_FIELD(linePitch, 0x212, kInt16),
    KORU_FIELD(charsPerLine, 0x214, kInt16),
    KORU_FIELD(linesPerPage, 0x216, kInt16),
    KORU_FIELD(windowWidth, 0x218, kInt16),
    KORU_FIELD(windowHeight, 0x21a, kInt16),
    KORU_FIELD(windowX, 0x21c, kInt16),
    KORU_FIELD(windowY, 0x21e, kInt16),
    KORU_FIELD(textAreaWidth, 0x220, kInt16),
    KORU_FIELD(textAreaHeight, 0x222, kInt16),
    KORU_FIELD(textOffsetX, 0x224, kInt16),
    KORU_FIELD(textOffsetY, 0x226, kInt16),
    KORU_FIELD(spriteVerticalMode, 0x228, kUInt8),
    KORU_FIELD(spriteAnchorPercent, 0x229, kUInt8),
    KORU_FIELD(spriteBaseY, 0x22a, kUInt8),
    KORU_FIELD(faceAnchorX, 0x22b, kUInt8),
    KORU_FIELD(faceAnchorY, 0x22c, kUInt8),
    KORU_FIELD(faceBaseX, 0x22d, kInt8),
    KORU_FIELD(faceBaseY, 0x22e, kInt8),
    KORU_FIELD(faceShiftsText, 0x22f, kUInt8),
    KORU_FIELD(novelCharPitch, 0x230, kInt16),
    KORU_FIELD(novelLinePitch, 0x232, kInt16),
    KORU_FIELD(novelCharsPerLine, 0x234, kInt16),
    KORU_FIELD(novelLinesPerPage, 0x236, kInt16),
    KORU_FIELD(novelTextAreaWidth, 0x240, kInt16),
    KORU_FIELD(novelTextAreaHeight, 0x242, kInt16),
    KORU_FIELD(novelTextX, 0x244, kInt16),
    KORU_FIELD(novelTextY, 0x246, kInt16),
    KORU_FIELD(rubySize, 0x248, kUInt8),
    KORU_FIELD(rubyRise, 0x249, kUInt8),
    KORU_FIELD(spriteBottomOffset, 0x24a, kInt16),
    KORU_FIELD(clickWaitPingPong, 0x24c, kUInt8),
    KORU_FIELD(clickWaitFrames, 0x24d, kUInt8),
    KORU_FIELD(clickWaitTicksPerFrame, 0x24e, kUInt8),
    KORU_FIELD(namePlateAltStyle, 0x24f, kUInt8),
    KORU_FIELD(namePlateX, 0x254, kInt16),
    KORU_FIELD(namePlateY, 0x256, kInt16),
    KORU_FIELD(namePlateWidth, 0x258, kInt16),
    KORU_FIELD(namePlateHeight, 0x25a, kInt16),
    KORU_FIELD(namePlateTextX, 0x25c, kInt16),
    KORU_FIELD(namePlateTextY, 0x25e, kInt16),
    KORU_FIELD(rightClickVariant, 0x261, kUInt8),
    KORU_FIELD(configMarkedValue, 0x262, kUInt8),
    KORU_FIELD(heartGlyph, 0x264, kUInt8),
    KORU_FIELD(extendedVolumes, 0x265, kUInt8),
    KORU_FIELD(replayQuickButtonMode, 0x266, kUInt8),
    KORU_FIELD(preWrapText, 0x267, kUInt8),
    KORU_FIELD(clickWaitX, 0x268, kInt16),
    KORU_FIELD(clickWaitY, 0x26a, kInt16),
    KORU_FIELD(quickButtonEffect, 0x26e, kUInt8),
    KORU_FIELD(quickButtonsAbsolute, 0x26f, kUInt8),
    KORU_LIST(quickButtonPos, 0x270, 16, kPoint),
    KORU_FIELD(spritePosPercent, 0x2c0, kUInt8),
    KORU_LIST(spritePositions, 0x2c2, 15, kInt16),
    KORU_FIELD(rect72, 0x2e0, kRect),
    KORU_FIELD(rect230, 0x2e8, kRect),
    KORU_LIST(rects0to31, 0x2f8, 32, kRect),
    KORU_FIELD(rect71, 0x3f8, kRect),
    KORU_LIST(namedRects, 0x400, 16, kNamedRect),
    KORU_LIST(rectGroups, 0x4c0, 4, kRectGroup),
    KORU_LIST(rects82to88, 0x548, 7, kRect),
    KORU_LIST(rects64to70, 0x580, 7, kRect),
    KORU_FIELD(rect275, 0x5b8, kRect),
    KORU_FIELD(loopSeUsesSeVolume, 0x5b8, kUInt8),
    KORU_FIELD(slotPanelWidth, 0x5c0, kInt16),
    KORU_FIELD(slotPanelHeight, 0x5c2, kInt16),
    KORU_FIELD(slotGridX, 0x5c4, kInt16),
    KORU_FIELD(slotGridY, 0x5c6, kInt16),
    KORU_FIELD(slotStepX, 0x5c8, kInt16),
    KORU_FIELD(slotStepY, 0x5ca, kInt16),
    KORU_FIELD(slotTextX, 0x5cc, kInt16),
    KORU_FIELD(slotTextY, 0x5ce, kInt16),
    KORU_FIELD(pageTabWidth, 0x5d0, kInt16),
    KORU_FIELD(pageTabHeight, 0x5d2, kInt16),
    KORU_FIELD(pageTabX, 0x5d4, kInt16),
    KORU_FIELD(pageTabY, 0x5d6, kInt16),
    KORU_FIELD(pageTabStepX, 0x5d8, kInt16),
    KORU_FIELD(pageTabStepY, 0x5da, kInt16),
    KORU_FIELD(thumbnailShown, 0x5dc, kUInt8),
    KORU_FIELD(thumbnailWidth, 0x5e0, kInt16),
    KORU_FIELD(thumbnailHeight, 0x5e2, kInt16),
    KORU_FIELD(thumbnailX, 0x5e4, kInt16),
    KORU_FIELD(thumbnailY, 0x5e6, kInt16),
    KORU_FIELD(backButtonRect, 0x5e8, kRect),
    KORU_FIELD(deleteButtonRect, 0x5f0, kRect),
    KORU_FIELD(slotColumns, 0x5f8, kUInt8),
    KORU_FIELD(slotRows, 0x5f9, kUInt8),
    KORU_FIELD(savePages, 0x5fa, kUInt8),
    KORU_FIELD(autoSavePage, 0x5fb, kUInt8),
    KORU_FIELD(quickSavePage, 0x5fc, kUInt8),
    KORU_FIELD(slotColumnMajor, 0x5fd, kUInt8),
    KORU_FIELD(slotTextBytesPerLine, 0x5fe, kUInt8),
    KORU_FIELD(slotTextLinePitch, 0x5ff, kUInt8),
    KORU_FIELD(defaultWindowOpacity, 0x608, kUInt8),
    KORU_LIST(defaultVolumes, 0x609, 5, kUInt8),
    KORU_FIELD(confirmYesDX, 0x610, kInt16),
    KORU_FIELD(confirmYesDY, 0x612, kInt16),
    KORU_FIELD(confirmNoDX, 0x614, kInt16),
    KORU_FIELD(confirmNoDY, 0x616, kInt16),
    KORU_FIELD(choiceTextOffsetX, 0x618, kInt16),
    KORU_FIELD(confirmLineHeight, 0x61c, kInt16),
    KORU_LIST(settingDefaults, 0x620, 16, kUInt8),
    KORU_LIST(voiceVolumeScale, 0x630, 16, kUInt8),
    KORU_LIST(rects73to81, 0x640, 9, kRect),
    KORU_LIST(configScreenOffsets, 0x688, 6, kInt16),
    KORU_FIELD(copyButtonRect, 0x6a0, kRect),
    KORU_FIELD(moveButtonRect, 0x6a8, kRect),
    KORU_FIELD(prevPageRect, 0x6b0, kRect),
    KORU_FIELD(nextPageRect, 0x6b8, kRect),
    KORU_FIELD(toSaveRect, 0x6c0, kRect),
    KORU_FIELD(toLoadRect, 0x6c8, kRect),
    KORU_FIELD(slotLineX, 0x6d0, kInt16),
    KORU_FIELD(slotLineY, 0x6d2, kInt16),
    KORU_FIELD(slotDateX, 0x6d4, kInt16),
    KORU_FIELD(slotDateY, 0x6d6, kInt16),
    KORU_FIELD(slotTimeX, 0x6d8, kInt16),
    KORU_FIELD(slotTimeY, 0x6da, kInt16),
    KORU_FIELD(slotTextFontSize, 0x6de, kUInt8),
    KORU_FIELD(slotDateFontSize, 0x6df, kUInt8),
    KORU_FIELD(slotTimeFontSize, 0x6df, kUInt8),
    KORU_FIELD(latestMarkX, 0x6e0, kInt16),
    KORU_FIELD(latestMarkY, 0x6e2, kInt16),
    KORU_FIELD(rect228, 0x6f0, kRect),
    KORU_FIELD(rect229, 0x6f8, kRect),
    KORU_FIELD(backlogBarX, 0x700, kInt16),
    KORU_FIELD(backlogBarY, 0x702, kInt16),
    KORU_FIELD(backlogTrackTop, 0x704, kInt16),
    KORU_FIELD(backlogTrackLength, 0x706, kInt16),
    KORU_FIELD(backlogThumbX, 0x708, kInt16),
    KORU_FIELD(backlogUpButtonY, 0x70a, kInt16),
    KORU_FIELD(backlogDownButtonY, 0x70c, kInt16),
    KORU_FIELD(backlogButtonX, 0x70e, kInt16),
    KORU_FIELD(backlogTextWidth, 0x710, kInt16),
    KORU_FIELD(backlogTextHeight, 0x712, kInt16),
    KORU_FIELD(backlogTextX, 0x714, kInt16),
    KORU_FIELD(backlogTextY, 0x716, kInt16),
    KORU_FIELD(backlogLineHeight, 0x718, kInt16),
    KORU_FIELD(backlogVoiceIconX, 0x71a, kInt16),
    KORU_FIELD(backlogSpacerLines, 0x71c, kUInt8),
    KORU_LIST(textColours, 0x720, 8, kUInt32),
    KORU_LIST(keyDisabled, 0x740, 6, kUInt8),
    KORU_FIELD(choiceCentreY, 0x750, kInt16),
    KORU_FIELD(choiceX, 0x752, kInt16),
    KORU_FIELD(choiceGap, 0x754, kUInt8),
    KORU_FIELD(rect231, 0x760, kRect),
    KORU_FIELD(rect232, 0x768, kRect),
    KORU_LIST(rects233to236, 0x770, 4, kRect),
    KORU_FIELD(rect237, 0x790, kRect),
    KORU_FIELD(rect238, 0x798, kRect),
    KORU_FIELD(rect239, 0x7a0, kRect),
    KORU_LIST(voiceVolumeDefaults, 0x7e0, 32, kUInt8),
};

#undef KORU_LIST
#undef KORU_FIELD
#undef KORU_ARRAY

}  // namespace

std::span<const RecordField> RecordFields() { return kFields; }

// A linear, case-sensitive search in table order; the first row with that exact name is returned.
const RecordField* FindRecordField(std::string_view name) {
  for (const RecordField& f : kFields) {
    if (f.name == name) return &f;
  }
  return nullptr;
}

// Text parts have no numeric range and get 0 from both functions.
int64_t PartMinimum(FieldType type) {
  switch (type) {
    case FieldType::kInt8: return -128;
    case FieldType::kInt16: return -32768;
    default: return 0;
  }
}

// kUInt32 reaches 0xFFFFFFFF, beyond int32_t, so ranges are int64_t even though a decoded value
// lands in an int32_t.
int64_t PartMaximum(FieldType type) {
  switch (type) {
    case FieldType::kInt8: return 127;
    case FieldType::kUInt8: return 255;
    case FieldType::kInt16: return 32767;
    case FieldType::kUInt16: return 65535;
    case FieldType::kUInt32: return 0xFFFFFFFFll;
    default: return 0;
  }
}

void DecodePart(const uint8_t* record, std::size_t offset, const FieldPart& part, FieldRef ref) {
  const uint8_t* p = record + offset;
  switch (part.type) {
    // Copies up to the first NUL or the full width, so a text filling its width with no NUL still
    // decodes to width bytes, and bytes after a NUL are dropped.
    case FieldType::kText: {
      std::size_t n = 0;
      while (n < part.width && p[n] != 0) ++n;
      ref.text->assign(reinterpret_cast<const char*>(p), n);
      return;
    }
    case FieldType::kInt8: *ref.number = static_cast<int8_t>(p[0]); return;
    case FieldType::kUInt8: *ref.number = p[0]; return;
    // Bytes are read little-endian and narrowed: FE FF gives -2 through int16_t here, but 65534
    // for kUInt16.
    case FieldType::kInt16: *ref.number = static_cast<int16_t>(p[0] | (p[1] << 8)); return;
    case FieldType::kUInt16: *ref.number = static_cast<uint16_t>(p[0] | (p[1] << 8)); return;
    // The four bytes form a uint32_t whose bits are kept in the int32_t, so FF FF FF FF decodes as
    // -1.
    case FieldType::kUInt32:
      *ref.number = static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                                         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
      return;
  }
}

// No range check happens here; the caller's value is cut to the part's width.
void EncodePart(uint8_t* record, std::size_t offset, const FieldPart& part, int64_t number, std::string_view text) {
  uint8_t* p = record + offset;
  if (part.type == FieldType::kText) {
    // Clearing the whole width first leaves NUL padding after a shorter text; a text exactly
    // filling the width gets no NUL, which DecodePart handles by stopping at the width.
    std::memset(p, 0, part.width);
    std::memcpy(p, text.data(), std::min<std::size_t>(text.size(), part.width));
    return;
  }
  // Going through uint64_t keeps two's-complement bits: -2 in 2 bytes is FE FF, and 300 in 1 byte
  // keeps only its low byte 0x2C.
  const auto bits = static_cast<uint64_t>(number);
  for (int i = 0; i < part.width; ++i) p[i] = static_cast<uint8_t>(bits >> (8 * i));
}

// Starts from a default ConfigRecord, so heartBitmap and sharpStringMode, which have no row, stay
// empty and 0.
ConfigRecord DecodeConfigRecord(const uint8_t* record) {
  ConfigRecord c;
  for (const RecordField& f : kFields) {
    for (int e = 0; e < f.count; ++e) {
      for (std::size_t p = 0; p < f.parts.size(); ++p) {
        // PartOffset adds field offset, element times stride and part offset: rectGroups element
        // 2, part 6 lands at 0x4c0 + 2 * 34 + 12 = 0x510.
        DecodePart(record, PartOffset(f, e, f.parts[p]), f.parts[p], f.at(c, e, static_cast<int>(p)));
      }
    }
  }
  return c;
}

}  // namespace koru::state
