#include "script/container.h"

#include "platform/little_endian.h"
#include "platform/sjis.h"

namespace koru::script {

namespace {


// Reads `count` texts, each ending with 0x00, from `pos`; false when one runs off the end.
bool ReadTexts(std::span<const uint8_t> b, std::size_t& pos, int count, std::vector<std::string>& out) {
  out.clear();
  for (int i = 0; i < count; ++i) {
    std::size_t end = pos;
    while (end < b.size() && b[end] != 0) ++end;
    if (end >= b.size()) return false;
    out.emplace_back(reinterpret_cast<const char*>(b.data() + pos), end - pos);
    pos = end + 1;
  }
  return true;
}

}  // namespace

std::vector<uint8_t> SerializeCompiledScript(const CompiledScript& script) {
  const std::size_t labels = script.labelNames.size();
  std::size_t body = script.code.size() + 2 * labels;
  for (const std::string& s : script.strings) body += s.size() + 1;
  for (const std::string& s : script.labelNames) body += s.size() + 1;
  std::vector<uint8_t> out(kContainerHeaderSize + body, 0);
  platform::StoreLe32(out.data() + 0, static_cast<uint32_t>(body));
  platform::StoreLe32(out.data() + 4, static_cast<uint32_t>(script.code.size()));
  platform::StoreLe16(out.data() + 8, static_cast<uint32_t>(script.strings.size()));
  platform::StoreLe16(out.data() + 10, static_cast<uint32_t>(labels));
  platform::StoreLe16(out.data() + 12, script.sourceLineCount);
  std::size_t p = kContainerHeaderSize;
  std::copy(script.code.begin(), script.code.end(), out.begin() + static_cast<std::ptrdiff_t>(p));
  p += script.code.size();
  for (std::size_t i = 0; i < labels; ++i, p += 2) {
    platform::StoreLe16(out.data() + p, i < script.labelOffsets.size() ? script.labelOffsets[i] : 0);
  }
  for (const auto* list : {&script.strings, &script.labelNames}) {
    for (const std::string& s : *list) {
      std::copy(s.begin(), s.end(), out.begin() + static_cast<std::ptrdiff_t>(p));
      p += s.size() + 1;
    }
  }
  return out;
}

bool ParseCompiledScript(std::span<const uint8_t> bytes, CompiledScript& out) {
  if (bytes.size() < kContainerHeaderSize) return false;
  const uint32_t codeLength = platform::LoadLe32(bytes.data() + 4);
  const int stringCount = platform::LoadLe16(bytes.data() + 8);
  const int labelCount = platform::LoadLe16(bytes.data() + 10);
  if (codeLength > kMaxCodeLength || labelCount > kMaxLabels) return false;
  std::size_t pos = kContainerHeaderSize;
  if (bytes.size() - pos < codeLength + 2u * labelCount) return false;
  CompiledScript parsed;
  parsed.sourceLineCount = platform::LoadLe16(bytes.data() + 12);
  parsed.code.assign(bytes.begin() + pos, bytes.begin() + pos + codeLength);
  pos += codeLength;
  for (int i = 0; i < labelCount; ++i, pos += 2) parsed.labelOffsets.push_back(platform::LoadLe16(bytes.data() + pos));
  if (!ReadTexts(bytes, pos, stringCount, parsed.strings)) return false;
  if (!ReadTexts(bytes, pos, labelCount, parsed.labelNames)) return false;
  out = std::move(parsed);
  return true;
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
  h.opcode = h.length == 0 ? LineOp::Nop : code[static_cast<std::size_t>(offset) + 3];
  head = h;
  return true;
}

int FindRecordForLine(std::span<const uint8_t> code, int line) {
  int offset = 0;
  RecordHead head;
  while (ReadRecordHead(code, offset, head)) {
    if (static_cast<int16_t>(head.sourceLine) >= line) return offset;
    offset = head.Next();
  }
  return offset;
}

}  // namespace koru::script
