/*
 * Takes each timed sync event that has fallen due and hands it to the layer owning its kind:
 * sprite changes to ShowSpriteAtPosition, backgrounds to SetBackground, sounds to the sound
 * channels, effects to StartEffect and faces to SetFacePicture; other kinds are ignored.
 */
#include "presentation/sync_firing.h"

#include "platform/kit_window.h"
#include "presentation/background.h"
#include "presentation/effects.h"
#include "presentation/objects.h"
#include "presentation/sprites.h"
#include "script/sync_events.h"
#include "sound/channels.h"

namespace koru::presentation {

namespace {

void Fire(int i) {
  const std::string& text = script::gSyncEventTexts[i];
  switch (script::gSyncEventKinds[i]) {
    case script::kSyncSprite: {
      // A position past the sprite table names no sprite; the change is dropped.
      const int transition = script::gSyncEventSpriteCounts[i];
      // A count of 0 goes on as transition 1. A negative count passes unchanged, and ShowSpriteSet
      // then starts no transition.
      ShowSpriteAtPosition(script::gSyncEventParams[i], text, transition == 0 ? 1 : transition);
      return;
    }
    case script::kSyncBackground:
      SetBackground(text, script::gSyncEventParams[i]);
      return;
    case script::kSyncSound:
      sound::PlayMultiSound(text);
      return;
    case script::kSyncEffect:
      StartEffect(text, script::gSyncEventParams[i], 0);
      return;
    case script::kSyncFace:
      SetFacePicture(text, 1);
      return;
    default:
      return;
  }
}

}  // namespace

void RunSyncEvents() {
  // The clock is read once, so every event fired in this pass is judged due against the same time;
  // the loop ends at the first negative index.
  const uint32_t now = platform::KitGetMilliseconds();
  for (int i = script::TakeDueSyncEvent(now); i >= 0; i = script::TakeDueSyncEvent(now)) Fire(i);
}

}  // namespace koru::presentation
