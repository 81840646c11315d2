#include "presentation/bg_animation.h"

#include "platform/kit_graph.h"
#include "state/sys_slots.h"
#include "state/variables.h"

namespace koru::presentation {

void StopBgFrameAnimation() {
  platform::KitDeleteGraph(gBgAnim.graph);
  gBgAnim.graph = -1;
  state::gVarBankS[state::SysSlot::BgState] = 0;
  gBgAnimName.clear();
}

void StartBgFrameAnimation(const std::string&) {}

void StepBgFrameAnimation() {}

void ScrollPicture(const std::string&, int, int) {}

}  // namespace koru::presentation
