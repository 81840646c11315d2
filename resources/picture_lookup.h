// Named pictures: every background, sprite part, system part and effect frame
// is found here, first in the kit-format PNG archives ("kr_pg.kru" ...) and
// then in the engine's picture archives ("kr_gra.kru" ...), the
// highest-numbered archive first within each kind.
#pragma once

#include <string_view>

namespace koru::resources {

// A new soft image of the picture (the caller owns it), or -1 when no archive
// holds it. A PNG overrides a packed picture of the same name.
int LoadPicture(std::string_view name);
// The same; the engine calls it for window, panel and screen parts.
int LoadSystemPicture(std::string_view name);
// Whether `name` would resolve: also true for a "#" compound that a set list
// holds and for a colour name (four characters beginning with "S").
bool CanLoadPicture(std::string_view name);
// Loads one PNG (or other picture file) through the file layer as a 32-bit soft image, or -1.
int LoadPngPicture(std::string_view path);

}  // namespace koru::resources
