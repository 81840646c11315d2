// The compiled script container: a 16-byte header, the code (records, then one 0x00 byte),
// the label offsets, the string table and the label names. Numbers are little-endian.
//
//   0  uint32 bodySize        bytes after the header
//   4  uint32 codeLength      bytes of code, its final 0x00 included
//   8  uint16 stringCount
//  10  uint16 labelCount
//  12  uint16 sourceLineCount lines of the source file
//  14  uint16 reserved (0)
//
// A record is uint16 sourceLine, uint8 length (opcode plus operands), uint8 opcode,
// operands; the next record starts 3 + length bytes after it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace koru::script {

inline constexpr int kContainerHeaderSize = 16;
inline constexpr int kMaxCodeLength = 60000;
inline constexpr int kMaxLabels = 256;
inline constexpr int kMaxStrings = 65535;
inline constexpr int kRecordHeadSize = 3;  // source line and length, before the opcode
inline constexpr uint16_t kNoString = 0xFFFF;

// Line kinds produced by the line compiler.
namespace LineOp {
inline constexpr uint8_t Nop = 0;
inline constexpr uint8_t Text = 1;
inline constexpr uint8_t Comment = 2;
inline constexpr uint8_t BlankLine = 3;
inline constexpr uint8_t PageWait = 4;
inline constexpr uint8_t ClickWait = 5;
inline constexpr uint8_t Calc = 6;
inline constexpr uint8_t Label = 7;
inline constexpr uint8_t BlockOpen = 8;
inline constexpr uint8_t BlockClose = 9;
inline constexpr uint8_t ChoiceItem = 10;
inline constexpr uint8_t SpeakerSlot = 12;
inline constexpr uint8_t SpeakerName = 13;
inline constexpr uint8_t SyntaxError = 14;
}  // namespace LineOp

// The kind byte of block records.
namespace BlockKind {
inline constexpr uint8_t Choice = 0;
inline constexpr uint8_t Condition = 1;
inline constexpr uint8_t Loop = 2;
}  // namespace BlockKind

// Command opcodes (choice-block heads included). Keywords sharing an opcode share a name.
namespace Op {
inline constexpr uint8_t Bg = 16;  // BG, GRA
inline constexpr uint8_t BgKeep = 17;
inline constexpr uint8_t Spr = 18;
inline constexpr uint8_t Clrs = 19;  // CLRS, CLRB
inline constexpr uint8_t Cv = 20;
inline constexpr uint8_t Se = 21;
inline constexpr uint8_t SeLoop = 22;
inline constexpr uint8_t SeOff = 23;
inline constexpr uint8_t XFade = 24;
inline constexpr uint8_t Music = 25;
inline constexpr uint8_t Jmp = 26;  // JMP (first operand 0), CHAIN (1)
inline constexpr uint8_t Call = 27;
inline constexpr uint8_t Go = 28;
inline constexpr uint8_t If = 29;
inline constexpr uint8_t Else = 30;
inline constexpr uint8_t End = 31;  // END, RETURN
inline constexpr uint8_t Stop = 32;
inline constexpr uint8_t Select = 33;
inline constexpr uint8_t ClickMap = 34;
inline constexpr uint8_t Shake = 35;
inline constexpr uint8_t WinOpen = 36;
inline constexpr uint8_t WinClose = 37;
inline constexpr uint8_t Sleep = 38;
inline constexpr uint8_t Until = 39;
inline constexpr uint8_t GameInit = 40;
inline constexpr uint8_t Loop = 41;
inline constexpr uint8_t Switch = 42;
inline constexpr uint8_t Bring = 43;
inline constexpr uint8_t Title = 44;
inline constexpr uint8_t SaveCtrl = 45;
inline constexpr uint8_t Mask = 46;
inline constexpr uint8_t Map = 47;
inline constexpr uint8_t DbgMode = 48;
inline constexpr uint8_t GameClr = 49;
inline constexpr uint8_t ExitGame = 50;
inline constexpr uint8_t Load = 51;
inline constexpr uint8_t Cjmp = 52;
inline constexpr uint8_t SetName = 53;
inline constexpr uint8_t Config = 54;
inline constexpr uint8_t Viewer = 55;
inline constexpr uint8_t Ovr = 56;
inline constexpr uint8_t Watch = 57;
inline constexpr uint8_t ObjMode = 58;  // no keyword
inline constexpr uint8_t ObjSet = 59;
inline constexpr uint8_t ObjDel = 60;
inline constexpr uint8_t ObjAnimate = 61;  // OBJ_IN (first operand 0), OBJ_OUT (1), OBJ_MOV (2)
inline constexpr uint8_t ObjParams = 64;   // no keyword
inline constexpr uint8_t Anim = 65;
inline constexpr uint8_t Maintenance = 66;
inline constexpr uint8_t Break = 67;
inline constexpr uint8_t MakeMask = 68;
inline constexpr uint8_t TwSet = 69;
inline constexpr uint8_t Web = 70;
inline constexpr uint8_t Face = 71;
inline constexpr uint8_t Vsync = 72;
inline constexpr uint8_t Obj = 73;
inline constexpr uint8_t Special = 74;
inline constexpr uint8_t Scroll = 75;
inline constexpr uint8_t RollMode = 76;
inline constexpr uint8_t GraEntry = 77;
inline constexpr uint8_t Game = 78;
inline constexpr uint8_t Update = 79;
inline constexpr uint8_t InSpr = 80;
inline constexpr uint8_t OutSpr = 81;
inline constexpr uint8_t MovSpr = 82;
inline constexpr uint8_t Click = 83;
inline constexpr uint8_t Cls = 84;
inline constexpr uint8_t PosSpr = 85;
inline constexpr uint8_t MFade = 86;
inline constexpr uint8_t Char = 87;
inline constexpr uint8_t DelChar = 88;
inline constexpr uint8_t MemClr = 89;
inline constexpr uint8_t Multi = 90;
inline constexpr uint8_t ChgTw = 91;
inline constexpr uint8_t TwMode = 92;
inline constexpr uint8_t TransSpr = 93;
inline constexpr uint8_t ZoomSpr = 94;
inline constexpr uint8_t Dict = 95;
inline constexpr uint8_t SaveThmb = 96;
inline constexpr uint8_t LpSeFo = 97;
inline constexpr uint8_t BgZoom = 99;
inline constexpr uint8_t LpSeFi = 100;
inline constexpr uint8_t LpSeXf = 101;
inline constexpr uint8_t ReadFlag = 102;
inline constexpr uint8_t SeenFlag = 103;
inline constexpr uint8_t SetSpr = 104;
inline constexpr uint8_t BgAnim = 105;
inline constexpr uint8_t BgCv = 106;
inline constexpr uint8_t ExitKaiso = 107;
inline constexpr uint8_t Call2 = 108;
inline constexpr uint8_t Manpu = 109;  // MANPU, OBJECT
inline constexpr uint8_t SelTree = 110;
inline constexpr uint8_t FlagSet = 111;
inline constexpr uint8_t FlagSet2 = 112;
inline constexpr uint8_t FullOpen = 113;
inline constexpr uint8_t TitleMode = 115;
inline constexpr uint8_t Sync = 116;
}  // namespace Op

// A whole container, as the make step writes it and the loader reads it.
struct CompiledScript {
  uint16_t sourceLineCount = 0;
  std::vector<uint8_t> code;            // records, then the final 0x00
  std::vector<uint16_t> labelOffsets;   // one per label, in label-number order
  std::vector<std::string> strings;     // the string table, by index
  std::vector<std::string> labelNames;  // one per label, in label-number order
};

// The container bytes (header included, unscrambled). labelNames sets the label count;
// missing offsets are written as 0.
std::vector<uint8_t> SerializeCompiledScript(const CompiledScript& script);

// Reads a whole unscrambled container. False, leaving `out` as it was, unless every section
// lies inside the bytes, every text ends with its 0x00 and the code and label limits hold.
bool ParseCompiledScript(std::span<const uint8_t> bytes, CompiledScript& out);
// The same checks without reading anything out: the container's source line
// count when they all hold.
std::optional<uint16_t> CompiledScriptLineCount(std::span<const uint8_t> bytes);

// One record of a code area.
struct RecordHead {
  int offset = 0;
  uint16_t sourceLine = 0;
  uint8_t length = 0;
  uint8_t opcode = 0;  // LineOp::Nop for a record of length 0, which has no opcode byte
  int Next() const { return offset + kRecordHeadSize + length; }
};

// The record at `offset` of a code area whose final 0x00 lies at codeLength - 1. False at
// that final byte, and for a record that does not end inside the code.
bool ReadRecordHead(std::span<const uint8_t> code, int offset, RecordHead& head);

// Offset of the first record whose source line, read as a signed 16-bit number, is not
// below `line`; the offset at which the walk ends when there is none.
int FindRecordForLine(std::span<const uint8_t> code, int line);

}  // namespace koru::script
