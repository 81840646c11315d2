/*
 * Deletes the previous capture and creates a screen-sized soft image in its place. It then copies
 * into it the back-buffer rectangle that starts at the draw origin and is one screen wide and one
 * screen high.
 */
#include "presentation/screen_capture.h"

#include "platform/kit_draw.h"
#include "platform/kit_soft_image.h"
#include "state/config_record.h"
#include "state/display.h"

namespace koru::presentation {

int CaptureScreenToSoftImage() {
  platform::KitDeleteSoftImage(gScreenCapture);
  gScreenCapture = platform::KitCreateSoftImage(state::gScreenWidth, state::gScreenHeight);
  return platform::KitCopyScreenToSoftImage(state::gDrawOriginX, state::gDrawOriginY, state::gDrawOriginX + state::gScreenWidth, state::gDrawOriginY + state::gScreenHeight,
                                            gScreenCapture);
}

}  // namespace koru::presentation
