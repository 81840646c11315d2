/*
 * Returns the game to a plain scene by tearing down what is running. It closes the system menu and
 * any open sub-screen, frees the background zoom and overlay graphs, stops effects, characters,
 * objects, the face picture and every sound call shown, and resets several system slots. It then
 * leaves a replay (PlayState 2), ends the current game mode and clears the message page.
 */
#include "screens/scene_reset.h"

#include "platform/kit_graph.h"
#include "platform/kit_soft_image.h"
#include "presentation/background.h"
#include "presentation/choices.h"
#include "presentation/effects.h"
#include "presentation/message_window.h"
#include "presentation/objects.h"
#include "presentation/page_clear.h"
#include "presentation/sprites.h"
#include "screens/backlog.h"
#include "screens/battle.h"
#include "screens/config_screen.h"
#include "screens/gallery.h"
#include "screens/save_load_screen.h"
#include "screens/selection_tree.h"
#include "screens/staff_roll.h"
#include "screens/system_menu.h"
#include "sound/channels.h"
#include "state/game_state.h"
#include "state/sys_slots.h"
#include "state/variables.h"

namespace koru::screens {

void ResetScene() {
  using namespace presentation;
  using namespace state;
  ++gSceneResets;
  CloseSystemMenu();
  SetTextWindowMode(0);
  switch (gSubScreen) {
    // A hidden window has nothing to close, so only the sub-screen mark is dropped.
    case kSubWindowHidden: gSubScreen = kSubNone; break;
    case kSubListBacklog: CloseListBacklog(); break;
    case kSubRewindBacklog: CloseRewindBacklog(); break;
    case kSubConfig: CloseConfigScreen(1); break;
    case kSubSaveLoad: CloseSaveLoadScreen(); break;
    default: break;  // the picture screen stays open
  }
  ClearBgZoomBases();
  if (gBgZoomSourceSoft >= 0) platform::KitDeleteSoftImage(gBgZoomSourceSoft);
  if (gBgZoomSourceGraph >= 0) platform::KitDeleteGraph(gBgZoomSourceGraph);
  if (gOverlayGraph >= 0) platform::KitDeleteGraph(gOverlayGraph);
  // Reset to -1 so the >= 0 checks above never free these handles a second time.
  gBgZoomSourceSoft = gBgZoomSourceGraph = gOverlayGraph = -1;
  gOverlayPictureName.clear();
  StopEffect(-1);
  DeleteCharSlot(-1);
  gForcedSteps = 0;
  DeleteObject(-1);
  SetFacePicture("", -1);
  sound::StopVoice();
  sound::StopSoundEffect();
  sound::PlayBackgroundVoices("");
  sound::PlayBgm(0);
  sound::StopLoopSound(255);
  sound::StopMultiSounds();
  sound::gBackgroundVoiceName.clear();
  gChoiceCancelTarget = 0;
  gVarBankS[SysSlot::Negative] = 0;
  gVarBankS[SysSlot::ColourTone] = 0;
  gVarBankS[SysSlot::ForcedAuto] = 0;
  gVarBankS[SysSlot::MessageWindowShown] = 0;
  gVarBankS[SysSlot::WindowStyle] = -1;
  // Applied again now that MessageWindowShown and WindowStyle have been reset to 0 and -1.
  SetTextWindowMode(0);
  // PlayState 2 is the replay state set by ReplayScene: the tree's replay mark is dropped so
  // TreeReplayRuns turns false, and play returns to state 0.
  if (gVarBankS[SysSlot::PlayState] == 2) {
    ForgetTreeReplay();
    CloseView();
    gVarBankS[SysSlot::PlayState] = 0;
  }
  switch (gGameMode) {
    // Choice, click-map, battle and gallery fall back to the scene mode here; the staff roll and
    // the selection tree are left to their own end calls, and CloseSelectionTree sets the scene
    // mode itself.
    case kModeChoice: EndChoiceSelect(); gGameMode = kModeScene; break;
    case kModeClickMap: EndClickMap(); gGameMode = kModeScene; break;
    case kModeBattle: EndBattle(); gGameMode = kModeScene; break;
    case kModeGallery: CloseView(); gGameMode = kModeScene; break;
    case kModeStaffRoll: AbortStaffRoll(); break;
    case kModeSelectionTree: CloseSelectionTree(); break;
    default: break;
  }
  gScriptWait = kWaitNone;
  ClearMessagePage();
}

}  // namespace koru::screens
