// The background layer and the transitions as a fresh scene finds them: no transition
// running, no rule picture, no background, no zoom view, nothing in the background set.
#pragma once

#include "platform/kit_graph.h"
#include "presentation/background.h"
#include "presentation/set_definitions.h"
#include "presentation/transitions.h"

namespace koru::test {

inline void FreshBackgroundLayer() {
  using namespace presentation;
  EndTransition();
  gTransition = Transition{};
  SetMaskPicture("");
  ClearBgZoomBases();
  platform::KitDeleteGraph(gBgGraph);
  gBgGraph = gBgSoftImage = -1;
  gBgName.clear();
  gBgPartCount = 0;
  resources::gBgSetList.Clear();
}

}  // namespace koru::test
