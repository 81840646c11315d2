#include "presentation/set_definitions.h"

#include <string>
#include <vector>

#include "platform/sjis.h"
#include "resources/param_fields.h"

namespace koru::presentation {
namespace {

constexpr std::size_t kMaxBodies = 300;
constexpr std::size_t kMaxPieces = 500;  // faces, parts and second parts each

struct Piece {
  std::string name;
  std::string picture;
  int32_t x = 0;
  int32_t y = 0;
};

Piece ReadPiece(const std::string& line) {
  return Piece{resources::GetParamField(line, 1), resources::GetParamField(line, 2),
               resources::GetParamFieldNumber(line, 3), resources::GetParamFieldNumber(line, 4)};
}

void AddPiece(std::vector<Piece>& list, const std::string& line, std::size_t limit) {
  if (list.size() < limit) list.push_back(ReadPiece(line));
}

// A picture line: the prefixed picture, with its position when it has one.
std::string PictureLine(const std::string& prefix, const Piece& p) {
  std::string line = prefix + p.picture;
  if (p.x != 0 || p.y != 0) line += "," + std::to_string(p.x) + "," + std::to_string(p.y);
  return line;
}

struct Block {
  std::vector<Piece> bodies, faces, parts, parts2;
  std::string namePrefix, picturePrefix;  // kept from one block to the next

  void Clear() {
    bodies.clear();
    faces.clear();
    parts.clear();
    parts2.clear();
  }

  void Emit(std::vector<std::string>& out) const {
    if (gVariantKeys.Count() > 0) {
      platform::StringList& variants = gFaceVariantLists[gVariantKeys.Count() - 1];
      for (const Piece& b : bodies) variants.Add(b.name);
    }
    const std::string& P = namePrefix;
    const std::string& Q = picturePrefix;
    for (const Piece& b : bodies) {
      const std::string base = PictureLine(Q, b);
      if (faces.empty()) {
        // Without faces: one compound per part, its line even for an empty picture.
        for (const Piece& p : parts) {
          out.insert(out.end(), {"#" + P + b.name + p.name, base, PictureLine(Q, p)});
        }
        continue;
      }
      for (const Piece& f : faces) {
        const std::string face = PictureLine(Q, f);
        if (parts.empty()) {
          out.insert(out.end(), {"#" + P + b.name + f.name, base, face});
          continue;
        }
        for (const Piece& p : parts) {
          if (parts2.empty()) {
            out.insert(out.end(), {"#" + P + b.name + f.name + p.name, base, face});
            if (!p.picture.empty()) out.push_back(PictureLine(Q, p));
            continue;
          }
          for (const Piece& s : parts2) {
            out.insert(out.end(), {"#" + P + b.name + f.name + p.name + s.name, base, face});
            if (!p.picture.empty()) out.push_back(PictureLine(Q, p));
            if (!s.picture.empty()) out.push_back(PictureLine(Q, s));
          }
        }
      }
    }
  }
};

void CollectRuleLines(const platform::StringList& set, int mode, platform::StringList& rules) {
  const char* marker1 = mode == 0 ? "#RULE_SPR" : "#RULE_BG";
  const char* marker2 = mode == 0 ? "#RULE_SPR2" : "#RULE_BG2";
  rules.Clear();
  for (const std::string& line : set.items) {
    if (line == "#END") break;
    if (line.empty() || line[0] != '#' || line == marker1 || line == marker2) continue;
    rules.Add(line);
  }
}

}  // namespace

void ExpandSetDefinition(const platform::StringList& lines, int mode) {
  if (mode == 0) {
    gVariantKeys.Clear();
    for (platform::StringList& list : gFaceVariantLists) list.Clear();
  }
  std::vector<std::string> out;
  Block block;
  bool inBlock = false;
  bool ignoring = false;
  for (int i = 1; i < lines.Count(); ++i) {
    const std::string line = platform::SjisToUpper(lines.At(i));
    if (line.empty()) continue;
    if (line == "PASS_END") ignoring = false;
    if (line == "PASS_START") ignoring = true;
    if (ignoring) continue;
    if (line.find("//") != std::string::npos || line[0] == ';') continue;
    if (line[0] == '{') {
      inBlock = true;
      block.Clear();
    } else if (line[0] == '}') {
      block.Emit(out);
      inBlock = false;
    } else if (line.find("PREFIX:") != std::string::npos) {
      block.namePrefix = resources::GetParamField(line, 1);
      block.picturePrefix = resources::GetParamField(line, 2);
      // Keys beyond the table's size have no variant list to fill.
      if (gVariantKeys.Count() < kMaxVariantKeys) {
        gVariantKeys.Add(block.namePrefix);
        gFaceVariantLists[gVariantKeys.Count() - 1].Clear();
      }
    } else if (line.find("BODY:") != std::string::npos) {
      AddPiece(block.bodies, line, kMaxBodies);
    } else if (line.find("FACE:") != std::string::npos) {
      AddPiece(block.faces, line, kMaxPieces);
    } else if (line.find("PARTS:") != std::string::npos) {
      AddPiece(block.parts, line, kMaxPieces);
    } else if (line.find("PARTS2:") != std::string::npos) {
      AddPiece(block.parts2, line, kMaxPieces);
    } else if (!inBlock) {
      out.push_back(line);
    }
  }
  platform::StringList& set = mode == 0 ? gSpriteSetList : gBgSetList;
  set.items = std::move(out);
  CollectRuleLines(set, mode, mode == 0 ? gSpriteRuleList : gBgRuleList);
}

}  // namespace koru::presentation
