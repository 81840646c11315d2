// The selection tree: a chart of the story's branches in three levels (the
// chapters; the branches of one chapter, in pages; the scenes of one branch),
// read from the "seltree" definition entry and lit by global flags. A lit
// scene replays from the tree, and SELTREE "CONTINUE" brings the player back
// to the tree where they left it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fresh_state.h"
#include "platform/string_list.h"

namespace koru::screens {

inline constexpr int kTreeMaxNodes = 700;
inline constexpr int kTreeMaxVisible = 50;
inline constexpr int kTreeTextLines = 5;
inline constexpr int kTreeLevels = 3;
inline constexpr int kTreePageButtons = 10;

// The node marks of the definition: ● chapter, ▲ page break, ○ branch, ・ scene.
enum TreeNodeKind : int32_t { kNodeChapter = 1, kNodePageBreak = 2, kNodeBranch = 3, kNodeScene = 4 };

struct SelectionTreeNode {
  int32_t kind = 0;
  int32_t flag = 0;  // the global flag that lights the node
  int32_t x = 0;
  int32_t y = 0;
  std::string text;     // "\N" starts a new line
  std::string target;   // chapter, branch: the background of the level it opens; scene: name.label
  std::string picture;  // a scene's picture, copied into its level when lit
  int32_t pictureX = 0;
  int32_t pictureY = 0;
  int32_t lit = 0;
  // Chapters and branches: the scene nodes right after them, and how many are lit.
  int32_t scenes = 0;
  int32_t litScenes = 0;
};

// Text layout of a level's node texts, line by line.
struct TreeTextLine {
  int32_t dx = 0;
  int32_t dy = 0;
  int32_t size = 0;  // 0: the atlas font at the configured pitch
};

struct SelectionTreeLayout {
  int32_t exitX1 = 0, exitY1 = 0, exitX2 = 0, exitY2 = 0;
  int32_t previousX = 0, previousY = 0, nextX = 0, nextY = 0;
  std::array<int32_t, kTreePageButtons> pageX{}, pageY{};
  std::array<std::array<TreeTextLine, kTreeTextLines>, kTreeLevels> text{};
};

// Hover codes besides the visible nodes (i + 1 for visible node i).
inline constexpr int kTreeHoverExit = 100;
inline constexpr int kTreeHoverPrevious = 101;
inline constexpr int kTreeHoverNext = 102;
inline constexpr int kTreeHoverFirstPage = 103;  // up to 112 for page 10

struct SelectionTreeState {
  int32_t level = 0;
  std::array<int32_t, kTreeLevels> choices{};  // the chosen node ordinal per level
  int32_t page = 0;
  int32_t pageCount = 0;  // of level 1; 0 when the chapter has no page breaks
  std::array<int32_t, kTreeMaxVisible> visible{};  // node indexes
  int32_t visibleCount = 0;
  int32_t hover = 0;
  // Remembered for CONTINUE: where the script that opened the tree goes on, and
  // where the player was when a scene started.
  std::string returnScript;
  int32_t returnBlockDepth = 0;
  int32_t returnPosition = 0;
  int32_t savedLevel = 0;
  std::array<int32_t, kTreeLevels> savedChoices{};
  int32_t savedPage = 0;
  // A scene chosen on the tree is being replayed, and the play state (S1) the game had
  // when it was chosen, which the replay's end gives back.
  bool replaying = false;
  int32_t playStateBefore = 0;
};

inline std::array<SelectionTreeNode, kTreeMaxNodes> gTreeNodes;
inline int32_t gTreeNodeCount = 0;
inline SelectionTreeLayout gTreeLayout;
inline SelectionTreeState gTree;

// The lines of a node's text: "\N" starts a new one (found character by
// character, so the trail byte 0x5C of a two-byte character never does); at
// most kTreeTextLines, a rest beyond them is not shown.
std::vector<std::string_view> NodeTextLines(std::string_view text);

// The definition's lines (upper-cased here): the layout and the nodes, each lit
// by its global flag, which lightAll sets first; the scene counts.
void ReadSelectionTreeDefinition(const platform::StringList& lines, bool lightAll);
// Level gTree.level of the chosen chapter, page and branch: its visible nodes, and its
// pictures with the node texts drawn in.
void BuildSelectionTreeLevel();

// SELTREE: "" opens the tree and remembers where the script goes on (the main
// script's position, which the command has set behind itself); "CONTINUE"
// restarts that script there and reopens the tree where the player left it,
// ending the replay of a scene chosen on it; "FULL" lights every node for good
// and shows nothing.
void OpenSelectionTree(const std::string& text);
void CloseSelectionTree();
// True while the replay under way (SysSlot::PlayState 2) is a scene chosen on the tree.
bool TreeReplayRuns();
// Any other end of that replay (EXIT_KAISO, a jump, its outermost RETURN, the
// player's "回想終了"): the scene is dropped and the tree comes back where the
// scene was chosen, as the scene's own SELTREE CONTINUE brings it.
void EndTreeReplay();
// A reset of the scene (a load, the title) has ended a replay: whatever it was, it
// is no longer the tree's.
void ForgetTreeReplay();
// Makes every graph of the tree again from its soft image.
void RebuildSelectionTreeGraphs();

void DrawSelectionTree();

void HandleSelectionTreeClick(int buttons);
void HandleSelectionTreeRelease();
void TrackSelectionTreeHover();

KORU_FRESH_STATE(SelectionTree, gTreeNodes, gTreeNodeCount, gTreeLayout, gTree);

}  // namespace koru::screens
