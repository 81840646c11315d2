#include <SDL2/SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/backend.h"
#include "platform/kit_text.h"
#include "platform/kit_window.h"
#include "platform/menu.h"

namespace koru::platform {
namespace {

// SDL scancodes to the kit's key numbers.
std::array<uint8_t, SDL_NUM_SCANCODES> BuildKeyMap() {
  std::array<uint8_t, SDL_NUM_SCANCODES> m{};
  m[SDL_SCANCODE_ESCAPE] = 1;
  const SDL_Scancode digits[] = {SDL_SCANCODE_1, SDL_SCANCODE_2, SDL_SCANCODE_3, SDL_SCANCODE_4, SDL_SCANCODE_5,
                                 SDL_SCANCODE_6, SDL_SCANCODE_7, SDL_SCANCODE_8, SDL_SCANCODE_9, SDL_SCANCODE_0};
  for (int i = 0; i < 10; ++i) m[digits[i]] = static_cast<uint8_t>(2 + i);
  m[SDL_SCANCODE_MINUS] = 12;
  m[SDL_SCANCODE_EQUALS] = 13;
  m[SDL_SCANCODE_BACKSPACE] = 14;
  m[SDL_SCANCODE_TAB] = 15;
  const char* row1 = "QWERTYUIOP";
  for (int i = 0; row1[i]; ++i) m[SDL_SCANCODE_A + (row1[i] - 'A')] = static_cast<uint8_t>(16 + i);
  m[SDL_SCANCODE_LEFTBRACKET] = 26;
  m[SDL_SCANCODE_RIGHTBRACKET] = 27;
  m[SDL_SCANCODE_RETURN] = 28;
  m[SDL_SCANCODE_LCTRL] = 29;
  const char* row2 = "ASDFGHJKL";
  for (int i = 0; row2[i]; ++i) m[SDL_SCANCODE_A + (row2[i] - 'A')] = static_cast<uint8_t>(30 + i);
  m[SDL_SCANCODE_SEMICOLON] = 39;
  m[SDL_SCANCODE_APOSTROPHE] = 40;
  m[SDL_SCANCODE_GRAVE] = 41;
  m[SDL_SCANCODE_LSHIFT] = 42;
  m[SDL_SCANCODE_BACKSLASH] = 43;
  const char* row3 = "ZXCVBNM";
  for (int i = 0; row3[i]; ++i) m[SDL_SCANCODE_A + (row3[i] - 'A')] = static_cast<uint8_t>(44 + i);
  m[SDL_SCANCODE_COMMA] = 51;
  m[SDL_SCANCODE_PERIOD] = 52;
  m[SDL_SCANCODE_SLASH] = 53;
  m[SDL_SCANCODE_RSHIFT] = 54;
  m[SDL_SCANCODE_KP_MULTIPLY] = 55;
  m[SDL_SCANCODE_LALT] = 56;
  m[SDL_SCANCODE_SPACE] = 57;
  m[SDL_SCANCODE_CAPSLOCK] = 58;
  for (int i = 0; i < 10; ++i) m[SDL_SCANCODE_F1 + i] = static_cast<uint8_t>(59 + i);
  m[SDL_SCANCODE_NUMLOCKCLEAR] = 69;
  m[SDL_SCANCODE_SCROLLLOCK] = 70;
  m[SDL_SCANCODE_KP_7] = 71;
  m[SDL_SCANCODE_KP_8] = 72;
  m[SDL_SCANCODE_KP_9] = 73;
  m[SDL_SCANCODE_KP_MINUS] = 74;
  m[SDL_SCANCODE_KP_4] = 75;
  m[SDL_SCANCODE_KP_5] = 76;
  m[SDL_SCANCODE_KP_6] = 77;
  m[SDL_SCANCODE_KP_PLUS] = 78;
  m[SDL_SCANCODE_KP_1] = 79;
  m[SDL_SCANCODE_KP_2] = 80;
  m[SDL_SCANCODE_KP_3] = 81;
  m[SDL_SCANCODE_KP_0] = 82;
  m[SDL_SCANCODE_KP_PERIOD] = 83;
  m[SDL_SCANCODE_F11] = 87;
  m[SDL_SCANCODE_F12] = 88;
  m[SDL_SCANCODE_KP_ENTER] = 156;
  m[SDL_SCANCODE_RCTRL] = 157;
  m[SDL_SCANCODE_KP_DIVIDE] = 181;
  m[SDL_SCANCODE_PRINTSCREEN] = 183;
  m[SDL_SCANCODE_RALT] = 184;
  m[SDL_SCANCODE_PAUSE] = 197;
  m[SDL_SCANCODE_HOME] = 199;
  m[SDL_SCANCODE_UP] = 200;
  m[SDL_SCANCODE_PAGEUP] = 201;
  m[SDL_SCANCODE_LEFT] = 203;
  m[SDL_SCANCODE_RIGHT] = 205;
  m[SDL_SCANCODE_END] = 207;
  m[SDL_SCANCODE_DOWN] = 208;
  m[SDL_SCANCODE_PAGEDOWN] = 209;
  m[SDL_SCANCODE_INSERT] = 210;
  m[SDL_SCANCODE_DELETE] = 211;
  m[SDL_SCANCODE_LGUI] = 219;
  m[SDL_SCANCODE_RGUI] = 220;
  m[SDL_SCANCODE_APPLICATION] = 221;
  return m;
}

class SdlBackend : public Backend {
 public:
  ~SdlBackend() override { Close(); }

  bool Open(const WindowOptions& options) override {
    options_ = options;
    // A composition longer than SDL's fixed event buffer arrives whole.
    SDL_SetHint(SDL_HINT_IME_SUPPORT_EXTENDED_TEXT, "1");
    if (!StartSdl()) return false;
    stripHeight_ = WantedStripHeight();
    const int w = GameWidthAt(options.scale);
    const int h = GameHeightAt(options.scale) + stripHeight_;
    Uint32 flags = SDL_WINDOW_SHOWN;
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    window_ = SDL_CreateWindow(options.titleUtf8.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (!window_) return false;
    // SDL starts with text input on; it is on only while the engine asks for
    // text, so that an input method never takes the game's keys.
    SDL_StopTextInput();
    // The software renderer draws into the window's own pixels, which X shows
    // as they are. SDL would back them with a texture of another renderer, on a
    // machine without a GPU a GL one emulated on the processor, which costs far
    // more than the drawing (a player may still ask for that by the variable).
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    // Asked for, the software renderer's vertical sync may still not wait (on
    // X it does not): the frame loop then waits out the refresh by the clock.
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_PRESENTVSYNC);
    if (!renderer_) return false;
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    // Keys already held when the window opens (Shift at start) count as held.
    SDL_PumpEvents();
    int count = 0;
    const Uint8* held = SDL_GetKeyboardState(&count);
    for (int sc = 0; sc < count && sc < SDL_NUM_SCANCODES; ++sc) {
      if (held[sc] && keyMap_[sc]) input_.keys[keyMap_[sc]] = 0x80;
    }
    return true;
  }

  void Close() override {
    textInputOn_ = false;
    text_.clear();
    if (stripTexture_) SDL_DestroyTexture(stripTexture_);
    if (dropTexture_) SDL_DestroyTexture(dropTexture_);
    if (overlayTexture_) SDL_DestroyTexture(overlayTexture_);
    stripTexture_ = nullptr;
    dropTexture_ = nullptr;
    overlayTexture_ = nullptr;
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    texture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
    fullScreen_ = false;
    if (sdlUp_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER);
    sdlUp_ = false;
  }

  bool IsOpen() const override { return window_ != nullptr; }

  void SetTitle(const std::string& utf8) override {
    options_.titleUtf8 = utf8;
    if (window_) SDL_SetWindowTitle(window_, utf8.c_str());
  }

  void SetScale(double scale) override {
    options_.scale = scale;
    ApplyWindowSize();
  }

  double Scale() const override { return options_.scale; }

  void SetResizable(bool resizable) override {
    options_.resizable = resizable;
    if (window_) SDL_SetWindowResizable(window_, resizable ? SDL_TRUE : SDL_FALSE);
  }

  void Present(const uint32_t* pixels, int width, int height) override {
    if (!renderer_ || !pixels) return;
    if (!texture_ || texW_ != width || texH_ != height) {
      if (texture_) SDL_DestroyTexture(texture_);
      texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
      texW_ = width;
      texH_ = height;
      if (!texture_) return;
    }
    SDL_UpdateTexture(texture_, nullptr, pixels, width * 4);
    const int wanted = WantedStripHeight();
    if (wanted != stripHeight_) {
      // The bar came or went: the window grows or shrinks by it, the game image keeps its size.
      stripHeight_ = wanted;
      openItem_.clear();
      ApplyWindowSize();
    }
    int ww = 1, wh = 1;
    SDL_GetWindowSize(window_, &ww, &wh);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    const SDL_Rect game{0, stripHeight_, ww, std::max(1, wh - stripHeight_)};
    SDL_RenderCopy(renderer_, texture_, nullptr, &game);
    DrawOverlay(game);
    if (stripHeight_ > 0) DrawMenu(ww);
    SDL_RenderPresent(renderer_);
  }

  bool Pump() override {
    latch_.BeginFrame(input_);
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      NoteTextInput(e);
      switch (e.type) {
        case SDL_QUIT: closed_ = true; break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
          const uint8_t k = keyMap_[e.key.keysym.scancode];
          if (k && e.type == SDL_KEYDOWN) latch_.KeyDown(input_, k);
          if (k && e.type == SDL_KEYUP) latch_.KeyUp(input_, k);
          break;
        }
        case SDL_MOUSEMOTION:
          MapMouse(e.motion.x, e.motion.y);
          TrackMenuHover(e.motion.x, e.motion.y);
          break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
          int bit = 0;
          if (e.button.button == SDL_BUTTON_LEFT) bit = kMouseLeft;
          if (e.button.button == SDL_BUTTON_RIGHT) bit = kMouseRight;
          if (e.button.button == SDL_BUTTON_MIDDLE) bit = kMouseMiddle;
          MapMouse(e.button.x, e.button.y);
          if (e.type == SDL_MOUSEBUTTONDOWN) {
            // The bar and an open menu take their clicks; the game never sees them.
            if (!MenuTakesClick(e.button.x, e.button.y)) latch_.ButtonsDown(input_, bit);
          } else {
            latch_.ButtonsUp(input_, bit);
          }
          break;
        }
        case SDL_MOUSEWHEEL: wheel_ += e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y; break;
        case SDL_WINDOWEVENT:
          if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) NoteResize(e.window.data1);
          if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) input_.active = true;
          if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
            input_.active = false;
            // Keys released while another window had the focus never reach us.
            latch_.ReleaseAll(input_);
          }
          break;
        default: break;
      }
    }
    return !closed_;
  }

  const InputSnapshot& Input() const override { return input_; }

  int TakeWheel() override {
    const int w = wheel_;
    wheel_ = 0;
    return w;
  }

  int RefreshRate() const override {
    SDL_DisplayMode mode{};
    const int display = window_ ? SDL_GetWindowDisplayIndex(window_) : 0;
    if (SDL_GetCurrentDisplayMode(display < 0 ? 0 : display, &mode) != 0) return 0;
    return mode.refresh_rate;
  }

  // Asked before the window opens: the display is only known once the video
  // subsystem is up, so asking brings it up (the window then uses it).
  int WorkAreaHeight() const override {
    if (!StartSdl()) return 0;
    SDL_Rect r{};
    if (SDL_GetDisplayUsableBounds(0, &r) != 0) return 0;
    return r.h;
  }

  uint32_t Milliseconds() override { return SDL_GetTicks(); }
  void Sleep(uint32_t ms) override { SDL_Delay(ms); }
  bool IsHeadless() const override { return false; }

  void WarpMouse(int x, int y) override {
    input_.mouseX = x;
    input_.mouseY = y;
    if (!window_) return;
    const SDL_Point p = ToWindow(x, y);
    SDL_WarpMouseInWindow(window_, p.x, p.y);
  }

  std::pair<int, int> ShownSize(int x, int y, int width, int height) const override {
    int ww = 0, wh = 0;
    if (window_) SDL_GetWindowSize(window_, &ww, &wh);
    const int gh = wh - stripHeight_;
    if (ww <= 0 || gh <= 0) return {width, height};
    return {ShownSpan(x, width, options_.width, ww), ShownSpan(y, height, options_.height, gh)};
  }

  void StartTextInput() override {
    textInputOn_ = true;
    SDL_StartTextInput();
  }

  void StopTextInput() override {
    textInputOn_ = false;
    text_.clear();
    SDL_StopTextInput();
  }

  void SetTextInputRect(int x, int y, int width, int height) override {
    if (!window_) return;
    const SDL_Point a = ToWindow(x, y);
    const SDL_Point b = ToWindow(x + width, y + height);
    SDL_Rect r{a.x, a.y, std::max(1, b.x - a.x), std::max(1, b.y - a.y)};
    SDL_SetTextInputRect(&r);
  }

  std::vector<TextInputEvent> TakeTextInput() override {
    std::vector<TextInputEvent> taken;
    taken.swap(text_);
    return taken;
  }

  // The texture is 32-bit whatever depth is asked for: the depth only matters
  // to the display, and SDL keeps the desktop's.
  bool SetBackBufferSize(int width, int height, int) override {
    if (window_ && fullScreen_) {
      if (!DisplayOffers(width, height)) return false;
      const SDL_DisplayMode mode{0, width, height, 0, nullptr};
      if (SDL_SetWindowDisplayMode(window_, &mode) != 0 || !DisplayShows(width, height)) return false;
    }
    options_.width = width;
    options_.height = height;
    if (window_ && !fullScreen_) ApplyWindowSize();
    return true;
  }

  int SetFullScreen(bool on) override {
    if (!window_) return -1;
    if (on) {
      // Full screen has no frame, nor has the window just after it.
      NoteFrame();
      // Full screen starts in the display's own mode; the graphics mode set
      // next (SetBackBufferSize) takes the exact mode the game chose.
      const int display = SDL_GetWindowDisplayIndex(window_);
      SDL_DisplayMode desktop{};
      if (SDL_GetDesktopDisplayMode(display < 0 ? 0 : display, &desktop) != 0) return -1;
      if (SDL_SetWindowDisplayMode(window_, &desktop) != 0) return -1;
      if (SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN) != 0) return -1;
      fullScreen_ = true;
      return 0;
    }
    if (SDL_SetWindowFullscreen(window_, 0) != 0) return -1;
    fullScreen_ = false;
    ApplyWindowSize();
    return 0;
  }

  // A window manager frames the window in its own time and tells the frame's
  // extents after it; SDL places a window by its frame, from the extents it
  // last heard. A move made before the new extents arrive lands off by the old
  // ones: the desktop-size window a title bar above the screen, the window
  // coming back a title bar lower each time. So the change waits (a short while
  // at most) for the extents it brings: none without the frame, those the
  // frame had before with it. Without a window manager there is no frame, and
  // nothing to wait for.
  void SetBorderless(bool borderless) override {
    if (!window_) return;
    if (borderless) NoteFrame();
    SDL_SetWindowBordered(window_, borderless ? SDL_FALSE : SDL_TRUE);
    const std::array<int, 4> wanted = borderless ? std::array<int, 4>{} : frame_;
    const Uint32 start = SDL_GetTicks();
    while (FrameExtents() != wanted && SDL_GetTicks() - start < kFrameWaitMs) {
      SDL_Delay(1);
      SDL_PumpEvents();
    }
  }

  void SetWindowPosition(int x, int y) override {
    if (window_) SDL_SetWindowPosition(window_, x, y);
  }

  std::pair<int, int> WindowPosition() const override {
    int x = 0, y = 0;
    if (window_) SDL_GetWindowPosition(window_, &x, &y);
    return {x, y};
  }

  void ShowCursor(bool shown) override { SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE); }

  // A 24-bit colour mode keeps its pixels in 32 bits: it is offered as 32.
  std::vector<DisplayModeInfo> DisplayModes() const override {
    std::vector<DisplayModeInfo> modes;
    if (!StartSdl()) return modes;
    const int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i) {
      SDL_DisplayMode m{};
      if (SDL_GetDisplayMode(0, i, &m) != 0 || m.w <= 0 || m.h <= 0) continue;
      modes.push_back({m.w, m.h, static_cast<int>(SDL_BYTESPERPIXEL(m.format)) * 8});
    }
    return modes;
  }

  void DesktopSize(int* width, int* height) const override {
    SDL_DisplayMode m{};
    if (!StartSdl() || SDL_GetDesktopDisplayMode(0, &m) != 0) m.w = m.h = 0;
    *width = m.w;
    *height = m.h;
  }

  int ScreenDpi() const override {
    float dpi = 0;
    if (!StartSdl() || SDL_GetDisplayDPI(0, nullptr, &dpi, nullptr) != 0) return 0;
    return static_cast<int>(std::lround(dpi));
  }

 private:
  static constexpr int kStripHeight = 24;
  // How long a change of frame waits for the window manager's word.
  static constexpr Uint32 kFrameWaitMs = 500;
  static constexpr int kMenuTextSize = 16;
  static constexpr int kItemPadding = 10;
  static constexpr int kRowHeight = 22;
  static constexpr uint32_t kBarColour = 0xFFEDEDED;
  static constexpr uint32_t kHoverColour = 0xFFC8DCF5;
  static constexpr uint32_t kTextColour = 0x000000;
  static constexpr uint32_t kGreyTextColour = 0x909090;

  struct MenuCell {
    std::string name;
    SDL_Rect rect;
    bool enabled;
  };

  bool StartSdl() const {
    if (!sdlUp_ && SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) == 0) sdlUp_ = true;
    return sdlUp_;
  }

  // Full screen shows a mode the display has, exactly: SDL would take the
  // closest one and the game would be stretched over it. A display that lists
  // no modes shows only its desktop's.
  bool DisplayOffers(int width, int height) const {
    const std::vector<DisplayModeInfo> modes = DisplayModes();
    if (modes.empty()) {
      int w = 0, h = 0;
      DesktopSize(&w, &h);
      return w == width && h == height;
    }
    return std::any_of(modes.begin(), modes.end(),
                       [&](const DisplayModeInfo& m) { return m.width == width && m.height == height; });
  }

  // The window's display is in that mode now.
  bool DisplayShows(int width, int height) const {
    const int display = SDL_GetWindowDisplayIndex(window_);
    SDL_DisplayMode m{};
    return SDL_GetCurrentDisplayMode(display < 0 ? 0 : display, &m) == 0 && m.w == width && m.h == height;
  }

  int GameWidthAt(double scale) const { return std::max(1, static_cast<int>(std::lround(options_.width * scale))); }
  int GameHeightAt(double scale) const {
    return std::max(1, static_cast<int>(std::lround(options_.height * scale)));
  }
  static int WantedStripHeight() { return MenuItems().empty() ? 0 : kStripHeight; }

  // The window manager's frame round the window as SDL last heard it: top, left,
  // bottom, right; all 0 without one.
  std::array<int, 4> FrameExtents() const {
    std::array<int, 4> e{};
    if (SDL_GetWindowBordersSize(window_, &e[0], &e[1], &e[2], &e[3]) != 0) e = {};
    return e;
  }

  // The frame the window has now, kept for its way back to one; a window that
  // has none now (in full screen) leaves the one noted before.
  void NoteFrame() {
    const std::array<int, 4> e = FrameExtents();
    if (e != std::array<int, 4>{}) frame_ = e;
  }

  void ApplyWindowSize() {
    if (!window_) return;
    SDL_SetWindowSize(window_, GameWidthAt(options_.scale), GameHeightAt(options_.scale) + stripHeight_);
  }

  // A width the user dragged the window to sets the scale; our own sizes
  // change nothing, nor does a pixel taken by a window manager's rounding, nor
  // the display's size in full screen.
  void NoteResize(int clientWidth) {
    if (fullScreen_ || clientWidth <= 0 || std::abs(clientWidth - GameWidthAt(options_.scale)) <= 1) return;
    options_.scale = static_cast<double>(clientWidth) / options_.width;
  }

  // The inverse of MapMouse: a back-buffer position to the window's client pixels.
  SDL_Point ToWindow(int x, int y) const {
    int ww = 1, wh = 1;
    SDL_GetWindowSize(window_, &ww, &wh);
    const int gh = wh - stripHeight_;
    const int wx = options_.width > 0 ? x * ww / options_.width : x;
    const int wy = stripHeight_ + (options_.height > 0 && gh > 0 ? y * gh / options_.height : y);
    return SDL_Point{wx, wy};
  }

  // Typed text, compositions and pressed keys while text input is on. An
  // extended composition's text is SDL's to free, taken or not.
  void NoteTextInput(const SDL_Event& e) {
    using Kind = TextInputEvent::Kind;
    switch (e.type) {
      case SDL_TEXTINPUT:
        if (textInputOn_) text_.push_back({Kind::Text, e.text.text, 0});
        break;
      case SDL_TEXTEDITING:
        if (textInputOn_) text_.push_back({Kind::Composition, e.edit.text, e.edit.start});
        break;
      case SDL_TEXTEDITING_EXT:
        if (textInputOn_) text_.push_back({Kind::Composition, e.editExt.text ? e.editExt.text : "", e.editExt.start});
        SDL_free(e.editExt.text);
        break;
      case SDL_KEYDOWN:
        if (textInputOn_ && keyMap_[e.key.keysym.scancode]) {
          text_.push_back({Kind::Key, "", keyMap_[e.key.keysym.scancode]});
        }
        break;
      default: break;
    }
  }

  // The game image fills the client area below the bar; over the bar the game's y is negative.
  void MapMouse(int wx, int wy) {
    int ww = 1, wh = 1;
    SDL_GetWindowSize(window_, &ww, &wh);
    const int gh = wh - stripHeight_;
    input_.mouseX = ww > 0 ? wx * options_.width / ww : wx;
    const int y = wy - stripHeight_;
    if (gh <= 0) {
      input_.mouseY = y;
    } else {
      // Rounded toward minus infinity, so the bar's last row is -1, not 0.
      const long num = static_cast<long>(y) * options_.height;
      input_.mouseY = static_cast<int>(num >= 0 ? num / gh : -((-num + gh - 1) / gh));
    }
  }

  std::vector<MenuCell> BarCells() const {
    std::vector<MenuCell> cells;
    int x = 4;
    for (const MenuItem& item : MenuItems()) {
      if (!item.parent.empty()) continue;
      const int w = MeasureTextAt(item.name, kMenuTextSize) + 2 * kItemPadding;
      cells.push_back(MenuCell{item.name, SDL_Rect{x, 0, w, kStripHeight}, item.enabled});
      x += w;
    }
    return cells;
  }

  std::vector<MenuCell> DropCells() const {
    std::vector<MenuCell> cells;
    if (openItem_.empty()) return cells;
    int x = 0;
    bool parentEnabled = true;
    for (const MenuCell& c : BarCells()) {
      if (c.name == openItem_) {
        x = c.rect.x;
        parentEnabled = c.enabled;
      }
    }
    int width = 0;
    for (const MenuItem& item : MenuItems()) {
      if (item.parent == openItem_) width = std::max(width, MeasureTextAt(item.name, kMenuTextSize));
    }
    int y = kStripHeight;
    for (const MenuItem& item : MenuItems()) {
      if (item.parent != openItem_) continue;
      cells.push_back(MenuCell{item.name, SDL_Rect{x, y, width + 2 * kItemPadding, kRowHeight},
                               item.enabled && parentEnabled});
      y += kRowHeight;
    }
    return cells;
  }

  static const MenuCell* CellAt(const std::vector<MenuCell>& cells, int x, int y) {
    for (const MenuCell& c : cells) {
      if (x >= c.rect.x && x < c.rect.x + c.rect.w && y >= c.rect.y && y < c.rect.y + c.rect.h) return &c;
    }
    return nullptr;
  }

  // True when the click belongs to the bar or an open menu.
  bool MenuTakesClick(int wx, int wy) {
    if (stripHeight_ == 0) return false;
    const bool onBar = wy < stripHeight_;
    if (!onBar && openItem_.empty()) return false;
    const std::vector<MenuCell> drop = DropCells();
    if (const MenuCell* c = CellAt(drop, wx, wy)) {
      if (c->enabled) ChooseMenuItem(c->name);
      openItem_.clear();
      return true;
    }
    const std::string wasOpen = openItem_;
    openItem_.clear();
    const std::vector<MenuCell> bar = BarCells();
    if (const MenuCell* c = onBar ? CellAt(bar, wx, wy) : nullptr) {
      if (MenuItemHasChildren(c->name)) {
        if (c->enabled && c->name != wasOpen) openItem_ = c->name;
      } else if (c->enabled) {
        ChooseMenuItem(c->name);
      }
    }
    return true;
  }

  void TrackMenuHover(int wx, int wy) {
    if (stripHeight_ == 0) return;
    std::string hover;
    const std::vector<MenuCell> drop = DropCells();
    const std::vector<MenuCell> bar = BarCells();
    if (const MenuCell* c = CellAt(drop, wx, wy)) {
      hover = c->name;
    } else if (const MenuCell* b = wy < stripHeight_ ? CellAt(bar, wx, wy) : nullptr) {
      hover = b->name;
      // Moving along the bar with a menu open opens the menu under the mouse.
      if (!openItem_.empty() && MenuItemHasChildren(b->name) && b->enabled) openItem_ = b->name;
    }
    hoverItem_ = hover;
  }

  // Paints cells into a buffer and shows it at (x, y) through `texture`.
  void DrawCells(SDL_Texture*& texture, int& texW, int& texH, const std::vector<MenuCell>& cells, int x, int y,
                 int w, int h, bool outline) {
    if (w <= 0 || h <= 0) return;
    std::vector<uint32_t> px(static_cast<std::size_t>(w) * h, kBarColour);
    for (const MenuCell& c : cells) {
      const int cx = c.rect.x - x;
      const int cy = c.rect.y - y;
      if (c.name == hoverItem_ && c.enabled) {
        for (int yy = std::max(0, cy); yy < std::min(h, cy + c.rect.h); ++yy) {
          for (int xx = std::max(0, cx); xx < std::min(w, cx + c.rect.w); ++xx) px[yy * w + xx] = kHoverColour;
        }
      }
      DrawTextToPixels(px.data(), w, h, w, cx + kItemPadding, cy + (c.rect.h - kMenuTextSize) / 2 - 1, c.name,
                       kMenuTextSize, c.enabled ? kTextColour : kGreyTextColour);
    }
    if (outline) {
      for (int xx = 0; xx < w; ++xx) px[xx] = px[(h - 1) * w + xx] = 0xFF909090;
      for (int yy = 0; yy < h; ++yy) px[yy * w] = px[yy * w + w - 1] = 0xFF909090;
    } else {
      for (int xx = 0; xx < w; ++xx) px[(h - 1) * w + xx] = 0xFFC0C0C0;
    }
    if (!texture || texW != w || texH != h) {
      if (texture) SDL_DestroyTexture(texture);
      texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
      texW = w;
      texH = h;
      if (!texture) return;
    }
    SDL_UpdateTexture(texture, nullptr, px.data(), w * 4);
    const SDL_Rect dst{x, y, w, h};
    SDL_RenderCopy(renderer_, texture, nullptr, &dst);
  }

  // The kit's overlay, when this frame drew it, over its rectangle of the game
  // picture, `game` being where the whole back buffer is shown; its texture is
  // made again only when the overlay changed.
  void DrawOverlay(const SDL_Rect& game) {
    const ScreenOverlay& o = KitScreenOverlay();
    if (!o.drawn || o.pixels.empty() || texW_ <= 0 || texH_ <= 0) return;
    if (!overlayTexture_ || overlayRevision_ != o.revision) {
      if (overlayTexture_) SDL_DestroyTexture(overlayTexture_);
      overlayTexture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                          o.pixelWidth, o.pixelHeight);
      overlayRevision_ = o.revision;
      if (!overlayTexture_) return;
      SDL_SetTextureBlendMode(overlayTexture_, SDL_BLENDMODE_NONE);
      SDL_UpdateTexture(overlayTexture_, nullptr, o.pixels.data(), o.pixelWidth * 4);
    }
    const auto across = [&](int x) { return game.x + ShownEdge(x, texW_, game.w); };
    const auto down = [&](int y) { return game.y + ShownEdge(y, texH_, game.h); };
    const SDL_Rect at{across(o.x), down(o.y), across(o.x + o.width) - across(o.x),
                      down(o.y + o.height) - down(o.y)};
    SDL_RenderCopy(renderer_, overlayTexture_, nullptr, &at);
  }

  void DrawMenu(int windowWidth) {
    DrawCells(stripTexture_, stripW_, stripH_, BarCells(), 0, 0, windowWidth, stripHeight_, false);
    const std::vector<MenuCell> drop = DropCells();
    if (drop.empty()) return;
    const int h = static_cast<int>(drop.size()) * kRowHeight;
    DrawCells(dropTexture_, dropW_, dropH_, drop, drop.front().rect.x, kStripHeight, drop.front().rect.w, h, true);
  }

  WindowOptions options_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  SDL_Texture* stripTexture_ = nullptr;
  SDL_Texture* dropTexture_ = nullptr;
  SDL_Texture* overlayTexture_ = nullptr;
  uint32_t overlayRevision_ = 0;
  int stripW_ = 0, stripH_ = 0, dropW_ = 0, dropH_ = 0;
  int stripHeight_ = 0;
  std::string openItem_;   // the bar item whose menu is open
  std::string hoverItem_;
  int texW_ = 0;
  int texH_ = 0;
  mutable bool sdlUp_ = false;
  bool closed_ = false;
  bool fullScreen_ = false;
  std::array<int, 4> frame_{};  // the frame's extents while the window had one
  InputSnapshot input_;
  InputLatch latch_;
  int wheel_ = 0;
  bool textInputOn_ = false;
  std::vector<TextInputEvent> text_;
  std::array<uint8_t, SDL_NUM_SCANCODES> keyMap_ = BuildKeyMap();
};

}  // namespace

std::unique_ptr<Backend> MakeSdlBackend() { return std::make_unique<SdlBackend>(); }

}  // namespace koru::platform
