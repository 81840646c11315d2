// kru-commands: the command reference of the writer's guide, made from the
// compiler's keyword table (every keyword, in match order) with a note for each,
// and from the engine's opcode table (which commands it still passes over).
//
//   kru-commands                 prints the reference (Markdown)
//   kru-commands --check FILE    0 when FILE's reference is the one printed, else 1
//   kru-commands --update FILE   writes the reference into FILE
//
// The reference stands in FILE between the lines kBegin and kEnd. A keyword
// without a note, or a note whose keyword the compiler does not know, is
// reported and the command ends with status 1.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "command_notes.h"
#include "core/opcode_table.h"
#include "platform/atomic_file.h"
#include "script/compiler.h"

namespace {

using namespace koru;

constexpr char kUsage[] =
    "usage: kru-commands                 print the command reference\n"
    "       kru-commands --check FILE    compare FILE's command reference with the compiler's keywords\n"
    "       kru-commands --update FILE   write the command reference into FILE\n";
constexpr char kBegin[] = "<!-- command reference: made by kru-commands from the compiler's keyword table -->\n";
constexpr char kEnd[] = "<!-- end of the command reference -->\n";

// The keywords of the compiler's table, "EOC" (its end mark) left out.
std::vector<std::string> Keywords() {
  script::BuildKeywordTable();
  std::vector<std::string> keywords = script::gCommandKeywords.items;
  if (!keywords.empty()) keywords.pop_back();
  return keywords;
}

// A note for every keyword and a keyword for every note; false (reported) otherwise.
bool NotesMatchKeywords(const std::vector<std::string>& keywords, std::map<std::string, const CommandNote*>& byKeyword) {
  for (const CommandNote& note : CommandNotes()) byKeyword[note.keyword] = &note;
  bool ok = true;
  for (const std::string& keyword : keywords) {
    if (byKeyword.count(keyword) == 0) {
      std::fprintf(stderr, "kru-commands: the keyword \"%s\" has no note\n", keyword.c_str());
      ok = false;
    }
  }
  for (const CommandNote& note : CommandNotes()) {
    bool known = false;
    for (const std::string& keyword : keywords) known |= keyword == note.keyword;
    if (!known) {
      std::fprintf(stderr, "kru-commands: the note of \"%s\" names no keyword of the compiler\n", note.keyword);
      ok = false;
    }
  }
  return ok;
}

// A command the engine reads and steps over without doing anything.
bool PassedOver(int keywordIndex) {
  const int opcode = script::CommandKeywordOpcode(keywordIndex);
  return opcode >= 0 && core::OpcodeTableEntry(static_cast<uint8_t>(opcode)).handler == core::SkipOperands;
}

std::string Reference(const std::vector<std::string>& keywords,
                      const std::map<std::string, const CommandNote*>& byKeyword) {
  std::string out =
      "| command | written | what it does |\n"
      "|---|---|---|\n";
  for (std::size_t i = 0; i < keywords.size(); ++i) {
    const std::string& keyword = keywords[i];
    const CommandNote& note = *byKeyword.at(keyword);
    std::string name = keyword;
    const bool blank = !name.empty() && name.back() == ' ';
    if (blank) name.pop_back();
    std::string meaning = note.meaning;
    if (blank) meaning += " A blank must follow the keyword.";
    if (!note.keptForOldScripts && PassedOver(static_cast<int>(i))) meaning += " *This engine reads the line and does nothing with it yet.*";
    out += "| `*" + name + "` | `" + note.form + "` | " + meaning + " |\n";
  }
  return out;
}

bool ReadText(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

// The text between the markers' lines; false when FILE lacks them.
bool FindSection(const std::string& text, std::size_t& from, std::size_t& to) {
  const std::size_t begin = text.find(kBegin);
  if (begin == std::string::npos) return false;
  from = begin + std::string(kBegin).size();
  to = text.find(kEnd, from);
  return to != std::string::npos;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  for (const std::string& a : args) {
    if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
  }
  const bool check = args.size() == 2 && args[0] == "--check";
  const bool update = args.size() == 2 && args[0] == "--update";
  if (!args.empty() && !check && !update) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const std::vector<std::string> keywords = Keywords();
  std::map<std::string, const CommandNote*> byKeyword;
  if (!NotesMatchKeywords(keywords, byKeyword)) return 1;
  const std::string reference = Reference(keywords, byKeyword);
  if (args.empty()) {
    std::fputs(reference.c_str(), stdout);
    return 0;
  }
  const std::string& path = args[1];
  std::string text;
  std::size_t from = 0, to = 0;
  if (!ReadText(path, text) || !FindSection(text, from, to)) {
    std::fprintf(stderr, "kru-commands: %s: no command reference between its marker lines\n", path.c_str());
    return 2;
  }
  if (text.compare(from, to - from, reference) == 0) return 0;
  if (check) {
    std::fprintf(stderr,
                 "kru-commands: %s: the command reference differs from the compiler's keywords; "
                 "run kru-commands --update %s\n",
                 path.c_str(), path.c_str());
    return 1;
  }
  text.replace(from, to - from, reference);
  if (!platform::WriteFileAtomically(path, text, 0644)) {
    std::fprintf(stderr, "kru-commands: %s: cannot write\n", path.c_str());
    return 2;
  }
  return 0;
}
