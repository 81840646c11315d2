#include "screens/graphics_restore.h"

#include <string>

#include "platform/kit_graph.h"
#include "platform/kit_rule.h"
#include "presentation/background.h"
#include "presentation/bg_animation.h"
#include "presentation/choices.h"
#include "presentation/effects.h"
#include "presentation/hooks.h"
#include "presentation/message_window.h"
#include "presentation/objects.h"
#include "presentation/picture_cache.h"
#include "presentation/sprites.h"
#include "presentation/transitions.h"
#include "screens/backlog.h"
#include "screens/battle.h"
#include "screens/config_screen.h"
#include "screens/dialogs.h"
#include "screens/gallery.h"
#include "screens/save_load_screen.h"
#include "screens/selection_tree.h"
#include "screens/staff_roll.h"
#include "screens/system_menu.h"
#include "state/game_state.h"

namespace koru::screens {

namespace {

using namespace presentation;

// Handles of graphs the kit has deleted, set to none; their owners make them
// again when they are needed.
void ForgetLostGraphs() {
  gChoicePlateGraph = -1;
  gChoiceHoverPlateGraph = -1;
  gChoiceGraphs = platform::NoHandleRows<kChoiceAreas, 2>();
  gClickMapBaseGraph = -1;
  gClickMapHoverGraph = -1;
  gClickMapExtraGraph = -1;
  gBgGraph = -1;
  gTransitionOldScreen = -1;
  ForgetGraphCaches();
  gObjectGraphs = platform::NoHandles<kObjectSlots>();
}

// The rule pictures of MASK and of the generated masks keep their soft images:
// their graphs come back, so a rule wipe after a jump still has its rule.
void RebuildRuleGraphs() {
  gRuleGraph = platform::KitCreateRuleGraph(gRuleSoftImage);
  gMaskGraph = platform::KitCreateRuleGraph(gMaskSoftImage);
}

// The background as it was (the end view of a scroll too), and with
// `characters` the characters, the overlay and the face too. The background
// call stops a running frame animation and forgets its name: the name is kept
// here so that the animation starts again.
void RebuildScene(bool characters) {
  const std::string animation = gBgAnimName;
  gBgSoftImage = -1;
  ShowBackgroundAgain(-1);
  if (characters) {
    RebuildCharacterGraphs();
    SetOverlayPicture(std::string(gOverlayPictureName), -1);
    SetFacePicture(std::string(gFaceName), -1);
  }
  if (!animation.empty()) StartBgFrameAnimation(animation);
}

void RebuildSubScreen() {
  switch (state::gSubScreen) {
    case state::kSubListBacklog: RebuildListBacklogGraphs(); break;
    case state::kSubConfig: RebuildConfigGraphs(); break;
    case state::kSubSaveLoad: RebuildSaveLoadGraphs(); break;
    default: break;
  }
  BuildEffectGraphs(-1);
}

void RebuildGameMode() {
  switch (state::gGameMode) {
    case state::kModeStopped:  // a stopped script leaves its scene on screen
    case state::kModeScene: RebuildScene(true); break;
    case state::kModeChoice:
      RebuildScene(true);
      BuildChoiceGraphs();
      break;
    case state::kModeClickMap:
      RebuildScene(gClickMapOverScene != 0);
      BuildClickMapGraphs();
      break;
    case state::kModeBattle:
      RebuildScene(true);
      RebuildBattleGraphs();
      break;
    case state::kModeGallery: RebuildViewGraphs(); break;
    case state::kModeStaffRoll: RebuildStaffRollGraphs(); break;
    case state::kModeSelectionTree: RebuildSelectionTreeGraphs(); break;
    default: break;
  }
}

}  // namespace

void HandleGraphicsRestore() { RebuildAllGraphs(1); }

void RebuildAllGraphs(int full) {
  platform::KitDeleteAllGraphs();
  gProbeGraph = platform::KitCreateGraph(1, 1, 0);
  RebuildMessageWindowGraphs();
  ForgetLostGraphs();
  RebuildRuleGraphs();
  if (state::gConfirmKind != 0) RebuildConfirmPanelGraphs();
  if (gSystemMenuMode != kMenuNone) ReplaceGraph(gSystemMenuGraph, gSystemMenuSoft);
  RestoreObjects();
  RunGameRestoreHook();
  if (full == 0) return;
  RebuildSubScreen();
  RebuildGameMode();
}

}  // namespace koru::screens
