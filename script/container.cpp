/*
 * Writes and reads the compiled script container laid out in container.h, and walks the records of
 * its code area. WalkCompiledScript does the bounds checks once for both readers:
 * ParseCompiledScript reads into a temporary, and CompiledScriptLineCount reads nothing out.
 * ReadTexts moves one shared position through the string table and then the label names.
 * ReadRecordHead reads a single record, and FindRecordForLine steps from record to record with
 * Next().
 */
#include "script/container.h"

#include <cstring>

#include "platform/little_endian.h"
#include "platform/sjis.h"

namespace koru::script {

namespace {


// Reads `count` texts, each ending with 0x00, from `pos` into `out` (when
// given); false when one runs off the end.
bool ReadTexts(std::span<const uint8_t> b, std::size_t& pos, int count, std::vector<std::string>* out) {
  if (out) out->clear();
  for (int i = 0; i < count; ++i) {
    // The position check keeps memchr from starting past the end, and a text with no 0x00 before
    // the end fails the read. A count of 0 succeeds whatever follows, and bytes after the last
    // text are not checked.
    const void* nul = pos < b.size() ? std::memchr(b.data() + pos, 0, b.size() - pos) : nullptr;
    if (!nul) return false;
    const std::size_t end = static_cast<std::size_t>(static_cast<const uint8_t*>(nul) - b.data());
    if (out) out->emplace_back(reinterpret_cast<const char*>(b.data() + pos), end - pos);
    pos = end + 1;
  }
  return true;
}

// Walks a container through the checks ParseCompiledScript names, reading it
// into `out` when given.
bool WalkCompiledScript(std::span<const uint8_t> bytes, CompiledScript* out) {
  // The bodySize field at offset 0 is never read, so every bound comes from the real byte count.
  // This size check also keeps the subtraction below from wrapping.
  if (bytes.size() < kContainerHeaderSize) return false;
  const uint32_t codeLength = platform::LoadLe32(bytes.data() + 4);
  const int stringCount = platform::LoadLe16(bytes.data() + 8);
  const int labelCount = platform::LoadLe16(bytes.data() + 10);
  if (codeLength > kMaxCodeLength || labelCount > kMaxLabels) return false;
  std::size_t pos = kContainerHeaderSize;
  // Code plus two bytes per label offset must fit after the header. Both were capped just above,
  // so the sum stays far from overflow.
  if (bytes.size() - pos < codeLength + 2u * labelCount) return false;
  if (out) {
    out->sourceLineCount = platform::LoadLe16(bytes.data() + 12);
    out->code.assign(bytes.begin() + pos, bytes.begin() + pos + codeLength);
    for (int i = 0; i < labelCount; ++i) {
      out->labelOffsets.push_back(platform::LoadLe16(bytes.data() + pos + codeLength + 2u * i));
    }
  }
  pos += codeLength + 2u * labelCount;
  return ReadTexts(bytes, pos, stringCount, out ? &out->strings : nullptr) &&
         ReadTexts(bytes, pos, labelCount, out ? &out->labelNames : nullptr);
}

}  // namespace

std::vector<uint8_t> SerializeCompiledScript(const CompiledScript& script) {
  const std::size_t labels = script.labelNames.size();
  std::size_t body = script.code.size() + 2 * labels;
  for (const std::string& s : script.strings) body += s.size() + 1;
  for (const std::string& s : script.labelNames) body += s.size() + 1;
  // The buffer starts zeroed, so the copy below leaves each text's terminating 0x00 by stepping
  // one byte past it, and the reserved field stays 0.
  std::vector<uint8_t> out(kContainerHeaderSize + body, 0);
  platform::StoreLe32(out.data() + 0, static_cast<uint32_t>(body));
  platform::StoreLe32(out.data() + 4, static_cast<uint32_t>(script.code.size()));
  platform::StoreLe16(out.data() + 8, static_cast<uint32_t>(script.strings.size()));
  platform::StoreLe16(out.data() + 10, static_cast<uint32_t>(labels));
  platform::StoreLe16(out.data() + 12, script.sourceLineCount);
  std::size_t p = kContainerHeaderSize;
  if (!script.code.empty()) std::memcpy(out.data() + p, script.code.data(), script.code.size());
  p += script.code.size();
  for (std::size_t i = 0; i < labels; ++i, p += 2) {
    // Labels with no offset get 0. Offsets beyond the label count are dropped.
    platform::StoreLe16(out.data() + p, i < script.labelOffsets.size() ? script.labelOffsets[i] : 0);
  }
  for (const auto* list : {&script.strings, &script.labelNames}) {
    for (const std::string& s : *list) {
      std::memcpy(out.data() + p, s.data(), s.size());
      p += s.size() + 1;
    }
  }
  return out;
}

bool ParseCompiledScript(std::span<const uint8_t> bytes, CompiledScript& out) {
  CompiledScript parsed;
  // Reading into a temporary keeps `out` untouched when a text check fails after the code and
  // offsets were already read.
  if (!WalkCompiledScript(bytes, &parsed)) return false;
  out = std::move(parsed);
  return true;
}

std::optional<uint16_t> CompiledScriptLineCount(std::span<const uint8_t> bytes) {
  if (!WalkCompiledScript(bytes, nullptr)) return std::nullopt;
  return platform::LoadLe16(bytes.data() + 12);
}

bool ReadRecordHead(std::span<const uint8_t> code, int offset, RecordHead& head) {
  const int codeLength = static_cast<int>(code.size());
  // The final 0x00 is not a record; a record must end at or before it.
  if (offset < 0 || offset + kRecordHeadSize > codeLength - 1) return false;
  RecordHead h;
  h.offset = offset;
  h.sourceLine = platform::LoadLe16(code.data() + static_cast<std::size_t>(offset));
  h.length = code[static_cast<std::size_t>(offset) + 2];
  if (h.Next() > codeLength - 1) return false;
  // The opcode is read only when the length is at least 1, and the check above then puts offset +
  // 3 inside the code.
  h.opcode = h.length == 0 ? LineOp::Nop : code[static_cast<std::size_t>(offset) + 3];
  head = h;
  return true;
}

int FindRecordForLine(std::span<const uint8_t> code, int line) {
  int offset = 0;
  RecordHead head;
  while (ReadRecordHead(code, offset, head)) {
    // A line stored as 0xFFFF reads as -1, which is below any line of 0 or more. When no record
    // qualifies, the walk ends at the first offset ReadRecordHead refuses, which in well-formed
    // code is the final 0x00.
    if (static_cast<int16_t>(head.sourceLine) >= line) return offset;
    offset = head.Next();
  }
  return offset;
}

}  // namespace koru::script
