/*
 * Keeps the SYNC timeline as parallel arrays sorted by time. AddSyncEvent inserts into the pending
 * part, TakeDueSyncEvent hands out pending events one at a time once the clock passes
 * gSyncBaseTime plus their offset, and ClearSyncEvents empties the list.
 */
#include "script/sync_events.h"

#include <algorithm>

namespace koru::script {

bool AddSyncEvent(const SyncEvent& event) {
  if (gSyncEventCount >= kMaxSyncEvents || gSyncEventCount < 0) return false;
  // An event due earlier than one that already fired still goes behind it: the
  // fired part of the list must stay in front of gSyncEventNext.
  int at = std::clamp(gSyncEventNext, 0, gSyncEventCount);
  while (at < gSyncEventCount && gSyncEventTimes[at] < event.time) ++at;
  // Shifting runs from the end down to the insertion point, so each entry moves into the free slot
  // above it before it is overwritten.
  for (int i = gSyncEventCount; i > at; --i) {
    gSyncEventTimes[i] = gSyncEventTimes[i - 1];
    gSyncEventKinds[i] = gSyncEventKinds[i - 1];
    gSyncEventParams[i] = gSyncEventParams[i - 1];
    gSyncEventSpriteCounts[i] = gSyncEventSpriteCounts[i - 1];
    gSyncEventTexts[i] = std::move(gSyncEventTexts[i - 1]);
  }
  gSyncEventTimes[at] = event.time;
  gSyncEventKinds[at] = event.kind;
  gSyncEventParams[at] = event.param;
  gSyncEventSpriteCounts[at] = event.second;
  gSyncEventTexts[at] = event.text;
  ++gSyncEventCount;
  return true;
}

int TakeDueSyncEvent(uint32_t now) {
  if (gSyncEventNext < 0 || gSyncEventNext >= gSyncEventCount) return -1;
  const uint32_t due = static_cast<uint32_t>(gSyncBaseTime) + static_cast<uint32_t>(gSyncEventTimes[gSyncEventNext]);
  // Example: base 4294967000 and offset 500 wrap to a due time of 204; at now 4294967290 the
  // signed difference is -210, so the event still waits.
  if (static_cast<int32_t>(now - due) < 0) return -1;
  return gSyncEventNext++;
}

void ClearSyncEvents() {
  gSyncEventCount = 0;
  gSyncEventNext = 0;
  for (int i = 0; i < kMaxSyncEvents; ++i) {
    gSyncEventTimes[i] = 0;
    gSyncEventKinds[i] = kSyncNone;
    gSyncEventTexts[i].clear();
  }
}

}  // namespace koru::script
