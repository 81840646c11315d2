// Pixel routines on soft images (bytes blue, green, red, alpha; rows top-down)
// that layers and screens use to build pictures before they become graphs.
// Blends divide by 256, not 255: blending byte s over d with alpha a gives
// d = ((255 - a) * d + s * a) >> 8, so 200 over anything at alpha 255 is 199.
// Every routine clips to the images it touches; a bad handle does nothing.
#pragma once

#include <cstdint>

namespace koru::presentation {

// A new soft image of the same size holding a copy of every pixel: without
// alpha (top byte unused), or with alpha. -1 for a bad handle.
int CloneSoftImage(int src);
int CloneSoftImageWithAlpha(int src);

// Copies the whole of `src` into `dst` at (x, y).
void BlitSoftImageAt(int dst, int x, int y, int src);
// Copies the source rectangle (srcLeft, srcTop)-(srcRight, srcBottom), right
// and bottom exclusive, into `dst` at (dstX, dstY).
void CopySoftImageRect(int dst, int dstX, int dstY, int srcBottom, int srcRight, int srcTop, int srcLeft,
                       int src);

// Blends blue, green and red of `src` over `dst` at (x, y) by the source
// alpha; the destination alpha stays.
void AlphaPasteSoftImage(int dst, int x, int y, int src);
// The same for the width x height rectangle of `src` at (srcX, srcY).
void AlphaPasteSoftImageRect(int dst, int x, int y, int height, int width, int srcY, int srcX, int src);
// As AlphaPasteSoftImage; answers 0, or 1 for a bad handle.
int AlphaBlendSoftImage(int dst, int x, int y, int src);
// Pixels with alpha 0 are left; others blend blue, green and red and raise the
// destination alpha to the source alpha when that is larger. 0, or 1.
int MergeSoftImageAlphaMax(int dst, int x, int y, int src);
// flag 0: blue, green and red of `dst` become (blue + green + red) / 3 of the
// source pixel, alpha unchanged; any other flag changes nothing. 0, or 1.
int GreyCopySoftImage(int dst, int x, int y, int flag, int src);
// m = blue byte of the mask pixel; where m is not 0 all four bytes blend,
// d = ((255 - m) * d + s * m) >> 8. Covers the part that all three images share.
void BlendSoftImageByMask(int dst, int src, int mask);

// Writes the colour 0xAARRGGBB into columns x1..x2-1 of rows y1..y2-1 (corners
// in either order, clipped to the image). 0 for a bad handle, else 1.
int FillSoftImageRect(int soft, int x1, int y1, uint32_t colour, int y2, int x2);
// A 1-pixel outline of that rectangle after sorting and clipping its corners:
// rows y1 and y2 - 1 from x1 to x2 - 1, columns x1 and x2 - 1 between. An empty
// rectangle draws nothing. 0 for a bad handle, else 1.
int DrawSoftImageRectOutline(int soft, int x1, int y1, uint32_t colour, int y2, int x2);

}  // namespace koru::presentation
