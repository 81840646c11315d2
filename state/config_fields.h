// The byte layout of the configuration record, as one table read in both
// directions: LoadSettings decodes a record with it, and the record writer
// (tools/kru-record) encodes a text description with it. No other list of
// offsets exists.
//
// A field has `count` elements `stride` bytes apart from `offset`; each element
// has one or more parts (a rect has four: left, top, right, bottom), each a
// number or a text at its own place inside the element.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "state/config_record.h"

namespace koru::state {

enum class FieldType : uint8_t { kText, kInt8, kUInt8, kInt16, kUInt16, kUInt32 };

struct FieldPart {
  FieldType type;
  uint8_t offset;  // within the element
  uint8_t width;   // bytes: the text width, or the number's size
  const char* name;  // what the part is, for messages and the description format
};

// Where a part lands in a decoded record: exactly one of the two is set.
struct FieldRef {
  int32_t* number = nullptr;
  std::string* text = nullptr;
};

struct RecordField {
  std::string_view name;  // the field's name in gConfig
  uint16_t offset;
  uint16_t count;
  uint16_t stride;
  std::span<const FieldPart> parts;
  FieldRef (*at)(ConfigRecord& record, int element, int part);
};

// Every field of the record in offset order. Two fields share their bytes with
// another: loopSeUsesSeVolume (the low byte of rect275's left) and
// slotTimeFontSize (the byte of slotDateFontSize).
std::span<const RecordField> RecordFields();

// The field of that name, or null.
const RecordField* FindRecordField(std::string_view name);

// The smallest and largest value a number part can store.
int64_t PartMinimum(FieldType type);
int64_t PartMaximum(FieldType type);

// Reads one part from a 4096-byte record into `ref`; texts stop at the first
// NUL or at their width. Writes one part into the record (a text must fit its
// width; a number is stored in the part's width, little-endian).
void DecodePart(const uint8_t* record, std::size_t offset, const FieldPart& part, FieldRef ref);
void EncodePart(uint8_t* record, std::size_t offset, const FieldPart& part, int64_t number, std::string_view text);

// The record offset of a part.
inline std::size_t PartOffset(const RecordField& field, int element, const FieldPart& part) {
  return static_cast<std::size_t>(field.offset) + static_cast<std::size_t>(element) * field.stride + part.offset;
}

// Decodes every field of a record (exactly kConfigRecordSize bytes), with no
// derivation: each value as stored.
ConfigRecord DecodeConfigRecord(const uint8_t* record);

}  // namespace koru::state
