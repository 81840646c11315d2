#include "presentation/set_definitions.h"

#include <string>
#include <vector>

#include "platform/sjis.h"
#include "resources/param_fields.h"
#include "state/error_entry.h"

namespace koru::presentation {

namespace {

constexpr int kMaxBodies = 300;
constexpr int kMaxFacesOrParts = 500;
constexpr std::size_t kOutputReserve = 50000;
constexpr char kEndMarker[] = "#END";

struct Piece {
  std::string name;
  std::string picture;
  int32_t x = 0;
  int32_t y = 0;
};

// A block's lists; entries beyond a list's limit are dropped.
struct Block {
  std::vector<Piece> bodies, faces, parts, parts2;
  void Clear() {
    bodies.clear();
    faces.clear();
    parts.clear();
    parts2.clear();
  }
};

bool Contains(const std::string& line, std::string_view word) {
  return platform::SjisFind(line, word) != std::string::npos;
}

void AddPiece(std::vector<Piece>& list, std::size_t limit, const std::string& line) {
  if (list.size() >= limit) return;
  list.push_back({resources::GetParamField(line, 1), resources::GetParamField(line, 2),
                  resources::GetParamFieldNumber(line, 3), resources::GetParamFieldNumber(line, 4)});
}

// The expanded lines. Bodies x faces x parts x second parts multiply out beyond any
// memory, so the output stops at kMaxExpandedLines, reported once.
struct Output {
  std::vector<std::string> lines;
  bool full = false;

  void Add(std::string line) {
    if (full) return;
    if (lines.size() >= static_cast<std::size_t>(kMaxExpandedLines)) {
      full = true;
      state::ReportScriptError(state::kErrorPlay,
                               "Set definition cut at " + std::to_string(kMaxExpandedLines) + " lines");
      return;
    }
    lines.push_back(std::move(line));
  }
};

// Picture prefix + picture, with ",x,y" only when the position is not the origin.
std::string PictureLine(const std::string& picturePrefix, const Piece& p) {
  std::string line = picturePrefix + p.picture;
  if (p.x != 0 || p.y != 0) line += "," + std::to_string(p.x) + "," + std::to_string(p.y);
  return line;
}

// Bodies outermost, then faces, parts and second parts: the output order follows
// the order of the definition lines.
void EmitBlock(const Block& b, const std::string& namePrefix, const std::string& picturePrefix, Output& out) {
  for (const Piece& body : b.bodies) {
    if (out.full) return;
    const std::string base = PictureLine(picturePrefix, body);
    const std::string bodyName = "#" + namePrefix + body.name;
    if (b.faces.empty()) {
      // Without faces every part is emitted, even one without a picture.
      for (const Piece& part : b.parts) {
        out.Add(bodyName + part.name);
        out.Add(base);
        out.Add(PictureLine(picturePrefix, part));
      }
      continue;
    }
    for (const Piece& face : b.faces) {
      const std::string faceLine = PictureLine(picturePrefix, face);
      if (b.parts.empty()) {
        out.Add(bodyName + face.name);
        out.Add(base);
        out.Add(faceLine);
        continue;
      }
      for (const Piece& part : b.parts) {
        const std::size_t seconds = b.parts2.empty() ? 1 : b.parts2.size();
        for (std::size_t s = 0; s < seconds; ++s) {
          const Piece* second = b.parts2.empty() ? nullptr : &b.parts2[s];
          out.Add(bodyName + face.name + part.name + (second ? second->name : std::string()));
          out.Add(base);
          out.Add(faceLine);
          if (!part.picture.empty()) out.Add(PictureLine(picturePrefix, part));
          if (second && !second->picture.empty()) out.Add(PictureLine(picturePrefix, *second));
        }
      }
    }
  }
}

// The compound names up to "#END", less the set's own markers (marker and marker + "2").
void CollectRuleLines(const platform::StringList& expanded, platform::StringList& rules, const std::string& marker) {
  rules.Clear();
  for (const std::string& line : expanded.items) {
    if (line == kEndMarker) break;
    if (line.empty() || line[0] != '#' || line == marker || line == marker + "2") continue;
    rules.Add(line);
  }
}

}  // namespace

void ExpandSetDefinition(const platform::StringList& lines, int mode) {
  // The sprite set creates the key list; the background set adds to what it left.
  if (mode == 0) {
    gVariantKeys.Clear();
    for (auto& list : gFaceVariantLists) list.Clear();
  }
  // Key that a closing "}" adds its bodies to: the last one registered, or none
  // when the last PREFIX line found the key table full.
  int key = gVariantKeys.Count() - 1;

  Output out;
  out.lines.reserve(kOutputReserve);
  Block block;
  bool inBlock = false;
  bool passing = false;
  std::string namePrefix, picturePrefix;

  for (int i = 1; i < lines.Count(); ++i) {
    const std::string line = platform::SjisToUpper(lines.At(i));
    if (line.empty()) continue;
    if (line == "PASS_END") passing = false;
    if (line == "PASS_START") passing = true;
    if (passing) continue;
    if (line[0] == ';' || Contains(line, "//")) continue;

    if (line[0] == '{') {
      block.Clear();
      inBlock = true;
    } else if (line[0] == '}') {
      inBlock = false;
      if (key >= 0 && key < kMaxVariantKeys) {
        for (const Piece& body : block.bodies) gFaceVariantLists[key].Add(body.name);
      }
      EmitBlock(block, namePrefix, picturePrefix, out);
    } else if (Contains(line, "PREFIX:")) {
      namePrefix = resources::GetParamField(line, 1);
      picturePrefix = resources::GetParamField(line, 2);
      if (gVariantKeys.Count() < kMaxVariantKeys) {
        gVariantKeys.Add(namePrefix);
        key = gVariantKeys.Count() - 1;
        gFaceVariantLists[key].Clear();
      } else {
        key = -1;
      }
    } else if (Contains(line, "BODY:")) {
      AddPiece(block.bodies, kMaxBodies, line);
    } else if (Contains(line, "FACE:")) {
      AddPiece(block.faces, kMaxFacesOrParts, line);
    } else if (Contains(line, "PARTS:")) {
      AddPiece(block.parts, kMaxFacesOrParts, line);
    } else if (Contains(line, "PARTS2:")) {
      AddPiece(block.parts2, kMaxFacesOrParts, line);
    } else if (!inBlock) {
      out.Add(line);
    }
  }

  platform::StringList& target = mode == 0 ? resources::gSpriteSetList : resources::gBgSetList;
  target.items = std::move(out.lines);
  CollectRuleLines(target, mode == 0 ? gSpriteRuleList : gBgRuleList, mode == 0 ? "#RULE_SPR" : "#RULE_BG");
}

bool FindSpriteCompound(const std::string& name, int maxLines, std::vector<SpriteCompoundLine>* lines) {
  const platform::StringList& set = resources::gSpriteSetList;
  const int at = set.IndexOf(name);
  if (at < 0) return false;
  for (int i = at + 1; i <= at + maxLines && i < set.Count(); ++i) {
    const std::string& line = set.At(i);
    if (!line.empty() && line[0] == '#') break;
    lines->push_back({resources::GetParamField(line, 0), resources::GetParamFieldNumber(line, 1),
                      resources::GetParamFieldNumber(line, 2)});
  }
  return true;
}

}  // namespace koru::presentation
