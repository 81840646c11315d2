// Events timed to the start of a voice: a SYNC after a CV asks for a picture,
// sound or effect change so many milliseconds into the line. The list is kept
// in time order; the frame dispatcher fires the events that have fallen due
// (presentation/sync_firing.h) after the interpreter's stepping.
#pragma once

#include <cstdint>
#include <string>

#include "platform/fresh_state.h"

namespace koru::script {

inline constexpr int kMaxSyncEvents = 16;

// What an event changes.
enum SyncKind : int32_t {
  kSyncNone = 0,
  kSyncSprite = 1,      // text: picture; param: position; second: transition
  kSyncBackground = 2,  // text: picture; param: transition
  kSyncSound = 3,       // text: sound effect
  kSyncEffect = 4,      // text: effect definition; param: effect slot
  kSyncFace = 5,        // text: face picture
  kSyncCounter = 6,     // no effect
};

// The kit's clock when the last CV started its voice; events are timed from it.
inline int32_t gSyncBaseTime = 0;

// The list, in time order (parallel arrays).
inline int32_t gSyncEventTimes[kMaxSyncEvents] = {};
inline int32_t gSyncEventKinds[kMaxSyncEvents] = {};
inline int32_t gSyncEventParams[kMaxSyncEvents] = {};
inline int32_t gSyncEventSpriteCounts[kMaxSyncEvents] = {};
inline std::string gSyncEventTexts[kMaxSyncEvents];
inline int32_t gSyncEventCount = 0;
// Index of the first event not yet fired.
inline int32_t gSyncEventNext = 0;

struct SyncEvent {
  int32_t time = 0;  // milliseconds after gSyncBaseTime
  int32_t kind = kSyncNone;
  int32_t param = 0;
  int32_t second = 0;
  std::string text;
};

// Places the event before the first pending one whose time is not earlier (so
// of two with the same time the later added fires first), never before one
// that has fired. False, and nothing changes, when the list is full.
bool AddSyncEvent(const SyncEvent& event);

// Takes the next pending event when the clock `now` has reached its time:
// answers its index (gSyncEventNext moves past it), or -1 when none is due.
// The clock is compared by difference, so its wrap after 2^32 ms is harmless.
int TakeDueSyncEvent(uint32_t now);

// Forgets every pending event (a new voice starts a new timeline).
void ClearSyncEvents();

KORU_FRESH_STATE(SyncEvents, gSyncBaseTime, gSyncEventTimes, gSyncEventKinds, gSyncEventParams, gSyncEventSpriteCounts,
    gSyncEventTexts, gSyncEventCount, gSyncEventNext);

}  // namespace koru::script
