// What the X server shows and where it places the game's window, asked of the
// server itself rather than of SDL, which knows only what it last heard. The X
// headers stay in x_screen.cpp: their macros (None, Bool, Status...) would meet
// the engine's names.
#pragma once

#include <SDL2/SDL.h>

#include <cstdint>
#include <ostream>
#include <utility>
#include <vector>

namespace koru::test {

// A window's client area on the X screen: its top left corner and its size.
struct ClientArea {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const ClientArea&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const ClientArea& a) {
  return out << "(" << a.x << "," << a.y << " " << a.width << "x" << a.height << ")";
}

// A connection of the test's own to the X server DISPLAY names.
class XScreen {
 public:
  XScreen();
  ~XScreen();
  XScreen(const XScreen&) = delete;
  XScreen& operator=(const XScreen&) = delete;

  bool Connected() const { return display_ != nullptr; }
  // The screen's size in pixels.
  std::pair<int, int> Size() const;
  // Where the server has the client area of SDL's window now; all 0 when unknown.
  ClientArea ClientAreaOf(SDL_Window* window) const;
  // The colours (0xRRGGBB) the screen shows in a rectangle of itself, rows top-down;
  // empty when they cannot be read.
  std::vector<uint32_t> Pixels(int x, int y, int width, int height) const;

 private:
  void* display_ = nullptr;
};

}  // namespace koru::test
