// The quick buttons' clicks and their 16 actions (also run by the keyboard and
// the system menu): skip and auto, hiding the window, the backlog, quick save
// and load, the save, load and configuration screens, the last voice, the
// exit question, the game's hook and the panic picture.
#pragma once

#include <string>
#include <string_view>

namespace koru::screens {

// A click on the hovered button: 1 when a button took it.
int HandleQuickButtonClick(int flags);
void HandleQuickButtonRelease();
void ExecuteQuickButton(int action);

// What the quick-button actions call in the screens and the sound layer. The
// engine's operations by default; tests put recorders here.
struct QuickButtonOps {
  void (*playSystemSound)(int number);
  int (*playVoice)(std::string_view name);
  void (*stopVoice)();
  void (*applySoundVolumes)();
  void (*openListBacklog)();
  int (*writeQuickSave)();
  void (*loadLatestQuickSave)();
  void (*openSaveLoadScreen)(int isSave, int fromWindowMenu);
  void (*openConfigScreen)(int arg);
  void (*openConfirmPanel)(const std::string& text, int kind);
  void (*updateWindowMenuState)(int type);
  void (*runQuickButtonHook)();
  int (*loadGraph)(std::string_view path, int flags);
};
QuickButtonOps& QuickOps();
QuickButtonOps DefaultQuickButtonOps();

}  // namespace koru::screens
