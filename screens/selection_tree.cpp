/*
 * Runs the selection tree, a three-level menu of scenes read from the "seltree" script: chapters
 * at level 0, the branches on one page of a chapter at level 1, and the scenes of a branch at
 * level 2. ReadSelectionTreeDefinition parses the lines into gTreeLayout and gTreeNodes, lights
 * each node from its global flag and counts scenes. BuildSelectionTreeLevel uses gTree.level,
 * choices and page to pick the visible nodes, loads that level's pictures and draws node texts
 * into the background before graphs are made. Hover, click and draw calls share gTree.hover.
 * Choosing a scene saves the level and starts a replay under PlayState 2; EndTreeReplay resets the
 * scene and reopens the tree with "CONTINUE", which restores that level.
 */
#include "screens/selection_tree.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "platform/backend.h"
#include "platform/fresh_state.h"
#include "platform/kit_draw.h"
#include "platform/kit_graph.h"
#include "platform/kit_soft_image.h"
#include "platform/sjis.h"
#include "presentation/background.h"
#include "presentation/page_clear.h"
#include "presentation/picture_cache.h"
#include "presentation/raster.h"
#include "presentation/text_draw.h"
#include "presentation/transitions.h"
#include "resources/param_fields.h"
#include "resources/picture_lookup.h"
#include "screens/backlog.h"
#include "screens/gallery.h"
#include "screens/graphics_restore.h"
#include "screens/replay_start.h"
#include "screens/scene_reset.h"
#include "screens/system_menu.h"
#include "script/slots.h"
#include "sound/channels.h"
#include "state/config_record.h"
#include "state/display.h"
#include "state/game_state.h"
#include "state/input_state.h"
#include "state/sys_slots.h"
#include "state/variables.h"

namespace koru::screens {
namespace {

using resources::GetParamField;
using resources::GetParamFieldNumber;
using state::gVarBankS;
namespace S = state::SysSlot;
namespace G = state::SettingSlot;

constexpr int kTreeMusic = 35;
constexpr int kTreeTransition = 2;
// The scene counts of a branch, beside it at a fixed offset and size.
constexpr int kCountOffsetX = 304;
constexpr int kCountOffsetY = 14;
constexpr int kCountSize = 20;
constexpr uint32_t kWhite = 0xFFFFFF;

// "●", "▲", "○", "・" in Shift-JIS, by node kind.
constexpr struct {
  const char* mark;
  int32_t kind;
} kNodeMarks[] = {{"\x81\x9c", kNodeChapter}, {"\x81\xa3", kNodePageBreak}, {"\x81\x9b", kNodeBranch},
                  {"\x81\x45", kNodeScene}};

// A picture the tree owns, with its graph.
struct TreePicture {
  // soft and graph are -1 when absent; width and height stay 0 for a missing picture, so hit tests
  // against it find nothing.
  int32_t soft = -1;
  int32_t graph = -1;
  int32_t width = 0;
  int32_t height = 0;
};

// The three level pictures are reloaded on each level change; the buttons are loaded once per
// opening.
struct TreePictures {
  TreePicture background, hover, mask;  // of the level shown
  TreePicture exit, exitHover;
  TreePicture previous, previousHover, next, nextHover;
  std::array<TreePicture, kTreePageButtons> page, pageHover;
};
TreePictures gPictures;
KORU_FRESH_STATE(SelectionTreeLocals, gPictures);

// Visits every picture exactly once: the nine single pictures, then each page button with its
// hover picture.
template <typename F>
void ForEachPicture(F&& f) {
  TreePictures& p = gPictures;
  for (TreePicture* t : {&p.background, &p.hover, &p.mask, &p.exit, &p.exitHover, &p.previous, &p.previousHover,
                         &p.next, &p.nextHover}) {
    f(*t);
  }
  for (int k = 0; k < kTreePageButtons; ++k) {
    f(p.page[k]);
    f(p.pageHover[k]);
  }
}

void FreePicture(TreePicture& p) {
  platform::KitReleaseGraph(p.graph);
  platform::KitReleaseSoftImage(p.soft);
  // A zero size makes Inside reject every point, so a freed picture has no hit area.
  p.width = p.height = 0;
}

// The tree draws its texts into its pictures, so each is a copy of its own; a
// missing picture draws nothing.
void LoadTreePicture(TreePicture& p, const std::string& name) {
  FreePicture(p);
  if (name.empty()) return;
  p.soft = resources::LoadPicture(name);
  // A picture whose size cannot be read is freed again and so counts as missing.
  if (platform::KitGetSoftImageSize(p.soft, &p.width, &p.height) != 0) FreePicture(p);
}

void MakeGraph(TreePicture& p) { presentation::ReplaceGraph(p.graph, p.soft); }

// A position plus an offset, both from the definition, kept within int.
int At(int32_t position, int32_t offset) {
  // Summed in 64 bits and clamped: a position of 2147483600 plus 100 gives INT32_MAX rather than
  // overflowing.
  return static_cast<int>(std::clamp<int64_t>(int64_t{position} + offset, INT32_MIN, INT32_MAX));
}

// A flag is valid when it is a bit index inside gVarBankE: with N bytes, flags 0 to 8N - 1.
bool ValidFlag(int32_t flag) { return flag >= 0 && flag < 8 * static_cast<int32_t>(sizeof state::gVarBankE); }

// --- The definition ---------------------------------------------------------------------

void ReadNode(int32_t kind, const std::string& fields) {
  // Nodes past kTreeMaxNodes are dropped without notice.
  if (gTreeNodeCount >= kTreeMaxNodes) return;
  SelectionTreeNode& n = gTreeNodes[gTreeNodeCount++];
  // Cleared first so lit, scenes and litScenes from an earlier definition do not carry over.
  n = SelectionTreeNode{};
  n.kind = kind;
  // Field 0 is the first field after the two-byte mark, because the caller strips the mark.
  n.flag = GetParamFieldNumber(fields, 0);
  n.x = GetParamFieldNumber(fields, 1);
  n.y = GetParamFieldNumber(fields, 2);
  n.text = GetParamField(fields, 3);
  n.target = GetParamField(fields, 4);
  n.picture = GetParamField(fields, 5);
  n.pictureX = GetParamFieldNumber(fields, 6);
  n.pictureY = GetParamFieldNumber(fields, 7);
}

void ReadDefinitionLine(const std::string& line) {
  SelectionTreeLayout& l = gTreeLayout;
  // The line has already been uppercased by the caller, so the prefix match does not depend on
  // case.
  if (line.starts_with("EXIT:")) {
    l.exitX1 = GetParamFieldNumber(line, 1);
    l.exitY1 = GetParamFieldNumber(line, 2);
    l.exitX2 = GetParamFieldNumber(line, 3);
    l.exitY2 = GetParamFieldNumber(line, 4);
    return;
  }
  // Previous and Next take fields 1 to 4, then each page button takes a pair: button k reads
  // fields 5 + 2k and 6 + 2k, so button 2 reads 9 and 10.
  if (line.starts_with("PAGE:")) {
    l.previousX = GetParamFieldNumber(line, 1);
    l.previousY = GetParamFieldNumber(line, 2);
    l.nextX = GetParamFieldNumber(line, 3);
    l.nextY = GetParamFieldNumber(line, 4);
    for (int k = 0; k < kTreePageButtons; ++k) {
      l.pageX[k] = GetParamFieldNumber(line, 5 + 2 * k);
      l.pageY[k] = GetParamFieldNumber(line, 6 + 2 * k);
    }
    return;
  }
  if (line.starts_with("DESC")) {
    // "DESC1" to "DESC3" pick levels 0 to 2; a bare "DESC" or any other digit falls to level 0.
    const char d = line.size() > 4 ? line[4] : '1';
    const int level = d >= '1' && d <= '3' ? d - '1' : 0;
    for (int k = 0; k < kTreeTextLines; ++k) {
      l.text[level][k] = {GetParamFieldNumber(line, 1 + 3 * k), GetParamFieldNumber(line, 2 + 3 * k),
                          GetParamFieldNumber(line, 3 + 3 * k)};
    }
    return;
  }
  for (const auto& m : kNodeMarks) {
    // Each mark is two bytes, which is why two bytes are cut off; a line that matches no prefix or
    // mark is ignored.
    if (line.starts_with(m.mark)) return ReadNode(m.kind, line.substr(2));
  }
}

// Scene counts of every chapter and branch: the scene nodes that follow it up to the
// next node of another kind.
void CountScenes() {
  for (int i = 0; i < gTreeNodeCount; ++i) {
    SelectionTreeNode& n = gTreeNodes[i];
    if (n.kind != kNodeChapter && n.kind != kNodeBranch) continue;
    n.scenes = n.litScenes = 0;
    // Only a run of scene nodes directly after the chapter or branch counts. Chapter, scene, lit
    // scene, branch gives the chapter 2 scenes and adds each scene's lit value to litScenes.
    for (int j = i + 1; j < gTreeNodeCount && gTreeNodes[j].kind == kNodeScene; ++j) {
      ++n.scenes;
      n.litScenes += gTreeNodes[j].lit;
    }
  }
}

// --- Levels ------------------------------------------------------------------------------

// The node index of the n-th node of a kind from `from` on, stopping at a node of
// kind `stop` (0: no stop); -1 when there is none.
int NthNode(int from, int32_t kind, int n, int32_t stop) {
  for (int i = from; i < gTreeNodeCount; ++i) {
    // The stop test comes before the kind test. NthNode(0, kNodeChapter, 2, 0) returns the index
    // of the third chapter.
    if (gTreeNodes[i].kind == stop) return -1;
    if (gTreeNodes[i].kind == kind && n-- == 0) return i;
  }
  return -1;
}

// Where the current page of the chosen chapter starts (the node after the chapter or
// after its page-th page break), and the page count; -1 without such a chapter.
int PageStart() {
  SelectionTreeState& t = gTree;
  // choices[0] is the chapter's position in the level-0 list, which lists every chapter in order.
  const int chapter = NthNode(0, kNodeChapter, t.choices[0], 0);
  t.pageCount = 0;
  if (chapter < 0) return -1;
  int breaks = 0;
  for (int i = chapter + 1; i < gTreeNodeCount && gTreeNodes[i].kind != kNodeChapter; ++i) {
    breaks += gTreeNodes[i].kind == kNodePageBreak;
  }
  // A chapter without page breaks has pageCount 0, which hides the page controls; two breaks make
  // 3 pages.
  t.pageCount = breaks == 0 ? 0 : breaks + 1;
  // An out-of-range page falls back to 0; with pageCount 0 only page 0 is allowed.
  if (t.page < 0 || t.page >= std::max(t.pageCount, 1)) t.page = 0;
  if (t.page == 0) return chapter + 1;
  // Page p starts after break p - 1 counted from 0, so page 1 starts after the first break.
  const int pageBreak = NthNode(chapter + 1, kNodePageBreak, t.page - 1, kNodeChapter);
  return pageBreak < 0 ? -1 : pageBreak + 1;
}

void AddVisible(int node) {
  if (gTree.visibleCount < kTreeMaxVisible) gTree.visible[gTree.visibleCount++] = node;
}

// The visible nodes of the level and the name of its background.
std::string ChooseLevelNodes() {
  SelectionTreeState& t = gTree;
  t.visibleCount = 0;
  // Level 0 ignores choices and pages: every chapter is listed, over the fixed background "CP01".
  if (t.level <= 0) {
    t.level = 0;
    for (int i = 0; i < gTreeNodeCount; ++i) {
      if (gTreeNodes[i].kind == kNodeChapter) AddVisible(i);
    }
    return "CP01";
  }
  const int chapter = NthNode(0, kNodeChapter, t.choices[0], 0);
  const int start = PageStart();
  // With no such chapter the name is empty, so no picture loads and no node is visible.
  if (start < 0) return std::string();
  if (t.level == 1) {
    for (int i = start; i < gTreeNodeCount; ++i) {
      const int32_t kind = gTreeNodes[i].kind;
      if (kind == kNodePageBreak || kind == kNodeChapter) break;
      if (kind == kNodeBranch) AddVisible(i);
    }
    // The chapter's target field names the level-1 background.
    return gTreeNodes[chapter].target;
  }
  // Any level above 1 is treated as level 2.
  t.level = 2;
  int branch = -1;
  // choices[1] counts branches only within the current page, matching the order in which level 1
  // listed them.
  for (int i = start, m = t.choices[1]; i < gTreeNodeCount; ++i) {
    const int32_t kind = gTreeNodes[i].kind;
    if (kind == kNodePageBreak || kind == kNodeChapter) break;
    if (kind == kNodeBranch && m-- == 0) {
      branch = i;
      break;
    }
  }
  if (branch < 0) return std::string();
  for (int i = branch + 1; i < gTreeNodeCount && gTreeNodes[i].kind == kNodeScene; ++i) AddVisible(i);
  return gTreeNodes[branch].target;
}

void DrawNodeText(int soft, const SelectionTreeNode& n) {
  // Line k of the text uses layout line k of the current level, placed relative to the node's
  // corner. A size of 0 draws at the configured character pitch; any other size draws a large
  // string at that size.
  const std::array<TreeTextLine, kTreeTextLines>& layout = gTreeLayout.text[gTree.level];
  const std::vector<std::string_view> lines = NodeTextLines(n.text);
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const TreeTextLine& l = layout[k];
    if (l.size != 0) {
      presentation::DrawLargeStringToSoftImage(lines[k], At(n.x, l.dx), At(n.y, l.dy), soft, kWhite, l.size, l.size);
    } else {
      presentation::DrawStringToSoftImage(lines[k], At(n.x, l.dx), At(n.y, l.dy), soft, state::gConfig.charPitch);
    }
  }
}

void DrawLevelIntoBackground() {
  // Texts are drawn into the soft image before MakeGraph, so the graph carries them; without a
  // background nothing is drawn.
  const int soft = gPictures.background.soft;
  if (soft < 0) return;
  for (int v = 0; v < gTree.visibleCount; ++v) {
    const SelectionTreeNode& n = gTreeNodes[gTree.visible[v]];
    // Unlit nodes get no text. At level 2, a lit scene's own picture is pasted at pictureX and
    // pictureY, which are not offset by the node, and the temporary image is then deleted.
    if (n.lit != 0) {
      DrawNodeText(soft, n);
      if (gTree.level == 2 && !n.picture.empty()) {
        const int picture = resources::LoadPicture(n.picture);
        presentation::BlitSoftImageAt(soft, n.pictureX, n.pictureY, picture);
        platform::KitDeleteSoftImage(picture);
      }
    }
    // At level 1 every branch, lit or not, shows its counts, such as "[03/05]", at the node corner
    // plus (304, 14).
    if (gTree.level == 1) {
      char counts[16];
      std::snprintf(counts, sizeof counts, "[%02d/%02d]", n.litScenes, n.scenes);
      presentation::DrawLargeStringToSoftImage(counts, At(n.x, kCountOffsetX), At(n.y, kCountOffsetY), soft, kWhite,
                                               kCountSize, kCountSize);
    }
  }
}

// After the level changed under a still pointer the old hover would name another node.
void RebuildLevel() {
  BuildSelectionTreeLevel();
  TrackSelectionTreeHover();
}

// Page buttons are named from 1: button 0 loads "PG_P1" and "PG_P1_ONM". Graphs are made only
// after all loads.
void LoadButtonPictures() {
  TreePictures& p = gPictures;
  LoadTreePicture(p.exit, "ST_EXIT");
  LoadTreePicture(p.exitHover, "ST_EXIT_ONM");
  LoadTreePicture(p.previous, "PG_L");
  LoadTreePicture(p.previousHover, "PG_L_ONM");
  LoadTreePicture(p.next, "PG_R");
  LoadTreePicture(p.nextHover, "PG_R_ONM");
  for (int k = 0; k < kTreePageButtons; ++k) {
    const std::string name = "PG_P" + std::to_string(k + 1);
    LoadTreePicture(p.page[k], name);
    LoadTreePicture(p.pageHover[k], name + "_ONM");
  }
  for (TreePicture* t : {&p.exit, &p.exitHover, &p.previous, &p.previousHover, &p.next, &p.nextHover}) MakeGraph(*t);
  for (int k = 0; k < kTreePageButtons; ++k) {
    MakeGraph(p.page[k]);
    MakeGraph(p.pageHover[k]);
  }
}

// --- Input ---------------------------------------------------------------------------------

// Half-open: the rectangle of a w x h picture at (left, top) holds left but not left + w.
bool Inside(int x, int y, int32_t left, int32_t top, int32_t width, int32_t height) {
  // The right and bottom edges are summed in 64 bits so that large offsets cannot overflow.
  return x >= left && x < int64_t{left} + width && y >= top && y < int64_t{top} + height;
}

// The page controls exist only at level 1, for a chapter with at least one page break.
bool PagesShown() { return gTree.level == 1 && gTree.pageCount > 0; }

// Returns v + 1 for the lit visible node at position v, sized by the mask picture; nodes are
// tested before the buttons and win where they overlap. The exit area is the half-open EXIT
// rectangle. Both arrows use the size of the Previous picture, and every page button uses the size
// of page button 0.
int HitTest(int x, int y) {
  if (x < 0 || y < 0 || x >= state::gScreenWidth || y >= state::gScreenHeight) return 0;
  const SelectionTreeState& t = gTree;
  const TreePicture& cell = gPictures.mask;
  for (int v = 0; v < t.visibleCount; ++v) {
    const SelectionTreeNode& n = gTreeNodes[t.visible[v]];
    if (n.lit != 0 && Inside(x, y, n.x, n.y, cell.width, cell.height)) return v + 1;
  }
  const SelectionTreeLayout& l = gTreeLayout;
  if (x >= l.exitX1 && x < l.exitX2 && y >= l.exitY1 && y < l.exitY2) return kTreeHoverExit;
  if (!PagesShown()) return 0;
  const TreePicture& arrow = gPictures.previous;
  if (Inside(x, y, l.previousX, l.previousY, arrow.width, arrow.height)) {
    return kTreeHoverPrevious;
  }
  if (Inside(x, y, l.nextX, l.nextY, arrow.width, arrow.height)) return kTreeHoverNext;
  const TreePicture& button = gPictures.page[0];
  for (int k = 0; k < kTreePageButtons; ++k) {
    if (Inside(x, y, l.pageX[k], l.pageY[k], button.width, button.height)) {
      return kTreeHoverFirstPage + k;
    }
  }
  return 0;
}

void StopSkipUnlessKept() {
  // A nonzero SkipAfterChoice setting keeps skip running past the tree.
  if (state::gVarBankG[G::SkipAfterChoice] != 0) return;
  state::gSkipActive = 0;
  state::gSkipRequested = 0;
  gVarBankS[S::SkipActive] = 0;
}

void ReplayScene(const SelectionTreeNode& n) {
  SelectionTreeState& t = gTree;
  // Level, choices and page are saved before anything else, so that a later "CONTINUE" can restore
  // them.
  t.savedLevel = t.level;
  t.savedChoices = t.choices;
  t.savedPage = t.page;
  // The target splits at the first dot into script and label: "sc01.start" runs script sc01 from
  // label start; a target without a dot has no label.
  const std::size_t dot = n.target.find('.');
  const std::string name = n.target.substr(0, dot);
  const std::string label = dot == std::string::npos ? std::string() : n.target.substr(dot + 1);
  // If the script does not start, the tree stays open and only the saved position has changed.
  if (script::StartScript(name, 1) != 0) return;
  t.replaying = true;
  // The play state is taken before it is set to 2, so that LeaveTreeReplay can put it back.
  t.playStateBefore = gVarBankS[S::PlayState];
  CloseSelectionTree();
  ClearBacklog();
  sound::FadeOutBgm(500);
  gVarBankS[S::PlayState] = 2;
  gVarBankS[S::MessageWindowShown] = 0;
  StopSkipAndAutoForReplay();
  if (!label.empty()) script::JumpToLabel(label);
  presentation::SetBackground("S000", 3);
  ShowEndReplayMenuItem(1);
  // A nonzero MenuLock, like PlayState 2, keeps saving from being offered during the replay.
  gVarBankS[S::MenuLock] = 2;
  UpdateWindowMenuState(2);
}

// The replay of a scene chosen on the tree is over: its mark and its window menu
// item (with the "終了" that holds it) go, and the game plays as it did when the
// scene was chosen, so that the script behind SELTREE finds what it left.
void LeaveTreeReplay() {
  // A replay whose PlayState is no longer 2, or that runs from the gallery, restores nothing here.
  if (!TreeReplayRuns()) return;
  gTree.replaying = false;
  ShowEndReplayMenuItem(0);
  gVarBankS[S::PlayState] = gTree.playStateBefore;
}

void DrawPicture(const TreePicture& p, int x, int y) {
  // Drawn relative to the draw origin; a missing graph draws nothing.
  if (p.graph >= 0) platform::KitDrawGraph(At(state::gDrawOriginX, x), At(state::gDrawOriginY, y), p.graph, 1);
}

}  // namespace

// Splits at each two-character "\N". Lines end at marks, so once kTreeTextLines lines are taken,
// any text after the last mark used is dropped. "A\NB" gives "A" and "B"; empty text gives one
// empty line.
std::vector<std::string_view> NodeTextLines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t from = 0;
  while (lines.size() < static_cast<std::size_t>(kTreeTextLines)) {
    const std::size_t at = platform::SjisFind(text, "\\N", from);
    lines.push_back(text.substr(from, at == std::string_view::npos ? at : at - from));
    if (at == std::string_view::npos) break;
    from = at + 2;
  }
  return lines;
}

// Each call rebuilds the layout and nodes from nothing. With lightAll, each valid flag is set
// before testing, so those nodes all come out lit; nodes with invalid flags keep lit 0.
void ReadSelectionTreeDefinition(const platform::StringList& lines, bool lightAll) {
  gTreeLayout = SelectionTreeLayout{};
  gTreeNodeCount = 0;
  for (const std::string& line : lines.items) ReadDefinitionLine(platform::SjisToUpper(line));
  for (int i = 0; i < gTreeNodeCount; ++i) {
    SelectionTreeNode& n = gTreeNodes[i];
    if (!ValidFlag(n.flag)) continue;
    if (lightAll) state::SetGlobalFlag(n.flag);
    n.lit = state::TestGlobalFlag(n.flag);
  }
  CountScenes();
}

void BuildSelectionTreeLevel() {
  // The order matters: choose the nodes, load the pictures, draw the texts, then make the graphs.
  const std::string background = ChooseLevelNodes();
  LoadTreePicture(gPictures.background, background);
  // An empty background name also empties the hover and mask names instead of producing "_ONM" or
  // "_MASK".
  LoadTreePicture(gPictures.hover, background.empty() ? background : background + "_ONM");
  LoadTreePicture(gPictures.mask, background.empty() ? background : background + "_MASK");
  DrawLevelIntoBackground();
  for (TreePicture* p : {&gPictures.background, &gPictures.hover, &gPictures.mask}) MakeGraph(*p);
}

// The mode text is case-insensitive. An empty text remembers the main slot's script, block depth
// and position and opens the tree. "CONTINUE" restarts that script at that point and restores the
// saved level. "FULL" only lights every node's flag.
void OpenSelectionTree(const std::string& text) {
  SelectionTreeState& t = gTree;
  const std::string mode = platform::SjisToUpper(text);
  const bool full = mode == "FULL";
  const bool resume = mode == "CONTINUE";
  // A scene the gallery shares with the tree may end as the tree's scenes do: replayed
  // from the gallery, that end is its replay's end, which leads back to the gallery.
  if (resume && GalleryReplayRuns()) {
    ReturnFromReplayToView();
    return;
  }
  // A running tree replay is left first; the replaying mark is then cleared in every mode.
  if (resume) LeaveTreeReplay();
  t.replaying = false;
  if (mode.empty()) {
    t.returnScript = script::gSlotScriptName[script::ScriptSlotId::MainSlot];
    t.returnBlockDepth = script::gBlockDepth;
    t.returnPosition = script::gSlotPosition[script::ScriptSlotId::MainSlot];
  } else if (resume) {
    // Nothing was remembered: there is no script to go back to.
    if (t.returnScript.empty()) return;
    if (script::StartScript(t.returnScript, 0) != 0) return;
    script::gBlockDepth = t.returnBlockDepth;
    gVarBankS[S::BlockDepth] = t.returnBlockDepth;
    script::gSlotPosition[script::ScriptSlotId::MainSlot] = t.returnPosition;
  }

  // On failure nothing opens; under "CONTINUE" the main script has already been restarted by then.
  if (script::LoadScriptIntoSlot("seltree", script::ScriptSlotId::SubSlot) != 0) return;
  ReadSelectionTreeDefinition(script::gSlotStrings[script::ScriptSlotId::SubSlot], full);
  if (full) return;

  // Pictures from the last opening are freed before the level is rebuilt.
  ForEachPicture(FreePicture);
  t.level = 0;
  t.choices = {};
  t.page = 0;
  if (resume) {
    t.level = t.savedLevel;
    t.choices = t.savedChoices;
    t.page = t.savedPage;
  }
  BuildSelectionTreeLevel();
  LoadButtonPictures();

  // A nonzero MenuLock keeps saving from being offered while the tree is open.
  gVarBankS[S::MenuLock] = 1;
  UpdateWindowMenuState(1);
  TrackSelectionTreeHover();
  presentation::ClearMessagePage();
  t.hover = 0;
  state::gGameMode = state::kModeSelectionTree;
  sound::PlayBgm(kTreeMusic);
  presentation::StartTransition(kTreeTransition);
}

void CloseSelectionTree() {
  RebuildAllGraphs(0);
  StopSkipUnlessKept();
  sound::StopLoopSound(0);
  // Every picture and graph goes, so reopening loads them again.
  ForEachPicture(FreePicture);
  state::gGameMode = state::kModeScene;
  gTree.hover = 0;
  UpdateWindowMenuState(0);
  presentation::StartTransition(kTreeTransition);
}

// True only with the tree's mark set, PlayState 2, and no gallery replay running.
bool TreeReplayRuns() { return gTree.replaying && gVarBankS[S::PlayState] == 2 && gViewReplaying == 0; }

void EndTreeReplay() {
  // PlayState is restored before ResetScene, which then skips its replay teardown unless the saved
  // state was itself 2. The LeaveTreeReplay inside OpenSelectionTree then does nothing, because
  // the mark is already cleared.
  LeaveTreeReplay();
  ResetScene();
  OpenSelectionTree("CONTINUE");
}

void ForgetTreeReplay() { gTree.replaying = false; }

// Graphs come back from the soft images, which already hold the drawn texts and counts.
void RebuildSelectionTreeGraphs() { ForEachPicture(MakeGraph); }

void DrawSelectionTree() {
  const SelectionTreeState& t = gTree;
  const TreePictures& p = gPictures;
  platform::KitSetBlendMode(0, 0);
  // The background is drawn flat at the draw origin, then unlit nodes are covered by the mask and
  // the hovered node by the hover picture, each at the node's corner.
  if (p.background.graph >= 0) {
    platform::KitDrawGraph(state::gDrawOriginX, state::gDrawOriginY, p.background.graph, 0);
  }
  for (int v = 0; v < t.visibleCount; ++v) {
    const SelectionTreeNode& n = gTreeNodes[t.visible[v]];
    if (n.lit == 0) {
      DrawPicture(p.mask, n.x, n.y);
    } else if (t.hover == v + 1) {
      DrawPicture(p.hover, n.x, n.y);
    }
  }
  const SelectionTreeLayout& l = gTreeLayout;
  DrawPicture(t.hover == kTreeHoverExit ? p.exitHover : p.exit, l.exitX1, l.exitY1);
  if (!PagesShown()) return;
  DrawPicture(t.hover == kTreeHoverPrevious ? p.previousHover : p.previous, l.previousX, l.previousY);
  DrawPicture(t.hover == kTreeHoverNext ? p.nextHover : p.next, l.nextX, l.nextY);
  for (int k = 0; k < kTreePageButtons; ++k) {
    // The page being shown also uses its hover picture.
    const bool lit = t.hover == kTreeHoverFirstPage + k || t.page == k;
    DrawPicture(lit ? p.pageHover[k] : p.page[k], l.pageX[k], l.pageY[k]);
  }
}

void HandleSelectionTreeClick(int buttons) {
  SelectionTreeState& t = gTree;
  const int hover = t.hover;
  // A right click or Exit goes up one level; at level 0 it closes the tree.
  if ((buttons & platform::kMouseRight) != 0 || hover == kTreeHoverExit) {
    if (t.level == 0) {
      CloseSelectionTree();
    } else {
      --t.level;
      RebuildLevel();
    }
    return;
  }
  if ((buttons & platform::kMouseLeft) == 0 || hover == 0) return;
  if (hover >= kTreeHoverFirstPage && hover < kTreeHoverFirstPage + kTreePageButtons) {
    // Buttons past the chapter's pages may be drawn, but there is no page to show.
    const int page = hover - kTreeHoverFirstPage;
    // For example, with 3 pages a click on button 4 does nothing.
    if (page >= t.pageCount) return;
    t.page = page;
    RebuildLevel();
    return;
  }
  if (hover == kTreeHoverPrevious || hover == kTreeHoverNext) {
    if (t.pageCount <= 0) return;
    // Wraps around: with 3 pages, Previous from page 0 gives (0 + 2) % 3 = 2, and Next from page 2
    // gives 0.
    t.page = (t.page + (hover == kTreeHoverNext ? 1 : t.pageCount - 1)) % t.pageCount;
    RebuildLevel();
    return;
  }
  // Hover codes that name no visible node stop here.
  if (hover > t.visibleCount) return;
  if (t.level < 2) {
    // The stored value is the node's position in the visible list, which is how ChooseLevelNodes
    // counts chapters and branches when it finds them again.
    t.choices[t.level] = hover - 1;
    ++t.level;
    RebuildLevel();
    return;
  }
  ReplayScene(gTreeNodes[t.visible[hover - 1]]);
}

void HandleSelectionTreeRelease() {}

void TrackSelectionTreeHover() { gTree.hover = HitTest(state::gMouseX, state::gMouseY); }

}  // namespace koru::screens
