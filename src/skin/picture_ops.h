// Picture routines of the skin engine: rectangle copies (plain and colour-keyed), blank pictures,
// stretched copies, blending and blurring. Every routine clips to both pictures: rectangles that
// are negative, reversed, larger than a picture or outside it never read or write out of bounds.
#pragma once

#include "platform/bitmap.h"

namespace talvaron {

// The part of r that lies inside a picture of the given size (empty when none).
PixelRect ClipRect(const PixelRect& r, int width, int height);

// An area of width x height pixels, taken at (fromX, fromY) of one picture and put at (toX, toY)
// of another.
struct Area {
    int toX = 0, toY = 0;
    int fromX = 0, fromY = 0;
    int width = 0, height = 0;
};
// Copies the area of src to dst, clipped to both pictures. dst and src may be the same picture,
// with overlapping areas.
void CopyPictureArea(Bitmap& dst, const Bitmap& src, const Area& area);
// Copies rect of src to the same rect of dst (the way zones are copied from a state picture).
void CopyPictureRect(Bitmap& dst, const Bitmap& src, const PixelRect& rect);

// For every pixel of rect in dst: the source pixel is read at the same coordinates when src has
// exactly dst's size, otherwise at the offset from rect's top-left corner. The key pixel comes
// from mask at the offset from the corner when mask is given, else it is the source pixel. The
// source pixel is copied unless the key pixel's colour equals key. Only pixels inside dst are
// written, and only when their source pixel (and mask pixel, with a mask) exists.
void CopyColorKeyed(Bitmap& dst, const PixelRect& rect, const Bitmap& src, const Bitmap* mask, Color key);

// A black picture of width x height; false (and out emptied) when a size is 0 or below.
bool MakeBlankPicture(int width, int height, Bitmap& out);

// Stretches srcRect of src onto dstRect of dst with a smoothing filter: area averaging where the
// picture shrinks, bilinear interpolation where it grows. Only source pixels inside src are read
// and only destination pixels inside dst are written; destination pixels whose source area lies
// wholly outside src keep their value. False when a rectangle is empty or reversed, or a picture
// is empty.
bool StretchCopy(Bitmap& dst, const PixelRect& dstRect, const Bitmap& src, const PixelRect& srcRect);
// The same, writing only the destination pixels inside `clip` (what they would be in the whole).
bool StretchCopy(Bitmap& dst, const PixelRect& dstRect, const Bitmap& src, const PixelRect& srcRect,
                 const PixelRect& clip);

// Fills dst (its size as it is) with src resized pixel for pixel: each destination pixel takes the
// source pixel under its centre. For masks and colour-keyed pictures, whose colours must stay exact.
void ScaleNearest(Bitmap& dst, const Bitmap& src);

// dst = (alpha * dst + (256 - alpha) * src) / 256 per channel for alpha 1..255; alpha <= 0 copies
// src; alpha > 255 leaves dst. Only when both pictures are different objects of equal, non-zero
// size; false otherwise.
bool BlendPictures(Bitmap& dst, const Bitmap& src, int alpha);

// Box blur: every channel becomes (w * v + S) / (w + N) where S sums the unblurred values of the
// (2r+1) x (2r+1) box clipped to the picture and N counts its pixels. r is limited to 25, a
// negative w counts as 0. Separable running sums: the cost does not depend on r. False for an
// empty picture or r <= 0. Uses SSE2 where the processor has it (every x86-64).
bool BlurPicture(Bitmap& picture, int radius, int centreWeight);
// The same with a chosen kernel: both give the same pictures. Vector falls back to Portable
// where there is no SSE2.
enum class BlurKernel { Portable, Vector };
bool BlurPicture(Bitmap& picture, int radius, int centreWeight, BlurKernel kernel);
bool VectorBlurAvailable();

}  // namespace talvaron
