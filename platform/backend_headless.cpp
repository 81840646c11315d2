/*
 * Implements a scripted, windowless backend and the process-wide slot that holds whichever backend
 * is in use. CurrentBackend fills the empty slot on first call: the headless backend when
 * KORU_BACKEND is "headless", otherwise the SDL one. HeadlessBackend keeps queues of scripted
 * input events and menu choices, each due at a present count. Open and every Pump apply whatever
 * has come due. Present advances that count and a virtual clock, which Sleep also advances without
 * blocking.
 */
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/backend.h"
#include "platform/fresh_state.h"
#include "platform/menu.h"

namespace koru::platform {

namespace {
// A function-local static, so the slot exists before any caller reaches it.
std::unique_ptr<Backend>& Slot() {
  static std::unique_ptr<Backend> backend;
  return backend;
}
KORU_PROCESS_WIDE(Backend, "the window system the process talks to; the kit's shutdown closes its window", Slot());
}  // namespace

Backend& CurrentBackend() {
  auto& b = Slot();
  if (!b) {
    const char* kind = std::getenv("KORU_BACKEND");
    if (kind && std::strcmp(kind, "headless") == 0) {
      b = std::make_unique<HeadlessBackend>();
    } else {
      b = MakeSdlBackend();
    }
  }
  return *b;
}

void SetBackend(std::unique_ptr<Backend> backend) { Slot() = std::move(backend); }

// The returned reference points at the object now owned by the slot; it stays valid until a later
// SetBackend replaces it.
HeadlessBackend& UseHeadlessBackend() {
  auto backend = std::make_unique<HeadlessBackend>();
  HeadlessBackend& ref = *backend;
  SetBackend(std::move(backend));
  return ref;
}

bool HeadlessBackend::Open(const WindowOptions& options) {
  options_ = options;
  backBuffer_ = {options.width, options.height, 32};
  const auto side = [&](int size) { return static_cast<int>(std::lround(size * options.scale)); };
  // Centres the scaled window on the simulated desktop, e.g. desktop width 1920 and width 640 at
  // scale 1.5 give 960, so x = (1920 - 960) / 2 = 480.
  position_ = {(desktopWidth_ - side(options.width)) / 2, (desktopHeight_ - side(options.height)) / 2};
  open_ = true;
  closed_ = false;
  // Input due before the first present is there when the window opens, as
  // keys held while the program starts are.
  ApplyDueEvents();
  return true;
}

void HeadlessBackend::Present(const uint32_t* pixels, int width, int height) {
  // Frames are copied only when keepFrames_ is set; the size_t cast keeps width * height from
  // overflowing int.
  if (keepFrames_ && pixels && width > 0 && height > 0) {
    lastFrame_.assign(pixels, pixels + static_cast<std::size_t>(width) * height);
    lastWidth_ = width;
    lastHeight_ = height;
  }
  ++presents_;
  now_ += presentCost_;
  if (presentHook_) presentHook_(presents_);
}

bool HeadlessBackend::Pump() {
  // Starts a new frame before this frame's due events are latched, so their presses count for it.
  latch_.BeginFrame(input_);
  ApplyDueEvents();
  return !closed_;
}

void HeadlessBackend::ApplyDueEvents() {
  // Apply every scripted event whose present count has come, in queue order.
  auto due = [this](const ScriptedEvent& e) { return e.atPresent <= presents_; };
  // Events not yet due are kept in their queue order and swapped back in below.
  std::vector<ScriptedEvent> later;
  for (const ScriptedEvent& e : events_) {
    if (!due(e)) {
      later.push_back(e);
      continue;
    }
    switch (e.kind) {
      case ScriptedEvent::Kind::KeyDown:
        latch_.KeyDown(input_, e.a);
        // Only the low byte of the event's value goes out as the key number.
        if (textInputOn_) text_.push_back({TextInputEvent::Kind::Key, "", e.a & 0xFF});
        break;
      case ScriptedEvent::Kind::KeyUp: latch_.KeyUp(input_, e.a); break;
      case ScriptedEvent::Kind::MouseMove: input_.mouseX = e.a; input_.mouseY = e.b; break;
      case ScriptedEvent::Kind::ButtonDown: latch_.ButtonsDown(input_, e.a); break;
      case ScriptedEvent::Kind::ButtonUp: latch_.ButtonsUp(input_, e.a); break;
      case ScriptedEvent::Kind::Wheel: wheel_ += e.a; break;
      case ScriptedEvent::Kind::Close: closed_ = true; break;
      case ScriptedEvent::Kind::Focus: input_.active = e.a != 0; break;
      case ScriptedEvent::Kind::Text:
        if (textInputOn_) text_.push_back({TextInputEvent::Kind::Text, e.text, 0});
        break;
      case ScriptedEvent::Kind::Composition:
        if (textInputOn_) text_.push_back({TextInputEvent::Kind::Composition, e.text, e.a});
        break;
    }
  }
  events_.swap(later);
  std::vector<MenuChoice> laterChoices;
  // Menu choices are applied after the input events of the same present.
  for (MenuChoice& c : menuChoices_) {
    if (c.atPresent <= presents_) {
      ChooseMenuItem(c.item);
    } else {
      laterChoices.push_back(std::move(c));
    }
  }
  menuChoices_.swap(laterChoices);
}

bool HeadlessBackend::SetBackBufferSize(int width, int height, int bitsPerPixel) {
  // A refused mode with bitsPerPixel 0 refuses that size at any depth; a refusal leaves options_
  // and the back buffer unchanged.
  for (const DisplayModeInfo& m : refusedModes_) {
    if (m.width == width && m.height == height && (m.bitsPerPixel == 0 || m.bitsPerPixel == bitsPerPixel)) return false;
  }
  options_.width = width;
  options_.height = height;
  backBuffer_ = {width, height, bitsPerPixel};
  return true;
}

int HeadlessBackend::SetFullScreen(bool on) {
  // Each refusal uses up one of fullScreenRefusals_; leaving full screen is never refused.
  if (on && fullScreenRefusals_ > 0) {
    --fullScreenRefusals_;
    return -1;
  }
  fullScreen_ = on;
  return 0;
}

void HeadlessBackend::WarpMouse(int x, int y) {
  input_.mouseX = x;
  input_.mouseY = y;
  warps_.emplace_back(x, y);
}

void HeadlessBackend::StopTextInput() {
  textInputOn_ = false;
  text_.clear();
}

std::vector<TextInputEvent> HeadlessBackend::TakeTextInput() {
  std::vector<TextInputEvent> taken;
  taken.swap(text_);
  return taken;
}

std::pair<int, int> HeadlessBackend::ShownSize(int x, int y, int width, int height) const {
  // Each scaled side is at least 1, so a tiny scale never yields a zero span.
  const auto side = [&](int size) { return std::max(1, static_cast<int>(std::lround(size * options_.scale))); };
  return {ShownSpan(x, width, backBuffer_.width, side(backBuffer_.width)),
          ShownSpan(y, height, backBuffer_.height, side(backBuffer_.height))};
}

void HeadlessBackend::QueueMenuChoice(uint32_t atPresent, std::string item) {
  menuChoices_.push_back(MenuChoice{atPresent, std::move(item)});
}

int HeadlessBackend::TakeWheel() {
  const int w = wheel_;
  wheel_ = 0;
  return w;
}

// Adds to the virtual clock and logs the request instead of blocking.
void HeadlessBackend::Sleep(uint32_t ms) {
  now_ += ms;
  slept_ += ms;
  sleepLog_.push_back(ms);
}

}  // namespace koru::platform
