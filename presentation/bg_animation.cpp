#include "presentation/bg_animation.h"

#include "platform/kit_graph.h"
#include "script/sys_slots.h"
#include "script/variables.h"

namespace koru::presentation {

void StopBgFrameAnimation() {
  platform::KitDeleteGraph(gBgAnim.graph);
  gBgAnim.graph = -1;
  script::gVarBankS[script::SysSlot::BgState] = 0;
  gBgAnimName.clear();
}

void StepBgFrameAnimation() {}

}  // namespace koru::presentation
