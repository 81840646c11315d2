/*
 * Answers the tests' questions about the X server over its own Xlib connection. The constructor
 * opens the display that DISPLAY names, and the destructor closes it. Size, ClientAreaOf and
 * Pixels each return zeros or an empty result when that connection failed. ClientAreaOf and Pixels
 * call XSync first, so requests already sent have reached the server before they read from it.
 */
#include "x_screen.h"

#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace koru::test {
namespace {

Display* Connection(void* display) { return static_cast<Display*>(display); }

::Window XWindowOf(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  // Returns 0 for a null window, a failed query or a window that isn't on X11, and ClientAreaOf
  // takes that as unknown.
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return 0;
  return info.info.x11.window;
}

}  // namespace

XScreen::XScreen() : display_(XOpenDisplay(nullptr)) {}

XScreen::~XScreen() {
  if (display_) XCloseDisplay(Connection(display_));
}

std::pair<int, int> XScreen::Size() const {
  Display* d = Connection(display_);
  if (!d) return {0, 0};
  return {DisplayWidth(d, DefaultScreen(d)), DisplayHeight(d, DefaultScreen(d))};
}

ClientArea XScreen::ClientAreaOf(SDL_Window* window) const {
  ClientArea a;
  Display* d = Connection(display_);
  const ::Window w = XWindowOf(window);
  if (!d || !w) return a;
  XSync(d, False);
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(d, w, &attributes)) return a;
  ::Window child = 0;
  // Maps the client window's own origin to root coordinates, so the corner excludes any frame the
  // window manager adds.
  XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, &a.x, &a.y, &child);
  a.width = attributes.width;
  a.height = attributes.height;
  return a;
}

std::vector<uint32_t> XScreen::Pixels(int x, int y, int width, int height) const {
  std::vector<uint32_t> out;
  Display* d = Connection(display_);
  if (!d || width <= 0 || height <= 0) return out;
  XSync(d, False);
  XImage* image = XGetImage(d, DefaultRootWindow(d), x, y, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), AllPlanes, ZPixmap);
  if (!image) return out;
  out.reserve(static_cast<std::size_t>(width) * height);
  for (int row = 0; row < height; ++row) {
    for (int col = 0; col < width; ++col) {
      // Kept to the low 24 bits, so callers compare the value as 0xRRGGBB.
      out.push_back(static_cast<uint32_t>(XGetPixel(image, col, row)) & 0xFFFFFFu);
    }
  }
  XDestroyImage(image);
  return out;
}

}  // namespace koru::test
