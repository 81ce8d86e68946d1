#pragma once
// The render allowance: every bitmap a render makes (page objects, texture tiles) is allocated here, never
// beyond what page output accepts whatever a damaged document holds, and counted against what the renders
// alive may hold together; a bitmap that cannot be had is counted, so that an output fails with its message
// rather than showing a page with a hole in it. Output renders are counted apart from the screen's.

#include "Calendar/settings/DecodedPictures.h"

#include <memory>

namespace Gdiplus
{
class Bitmap;
}

// The render limit: no bitmap is made with more than 32767 pixels a side (what the drawing layer
// addresses) or 2^28 pixels in all.
constexpr double MaxRenderSide = 32767.0;
constexpr double MaxRenderPixels = 268435456.0;

// TRUE for a width and height (in pixels, before truncation) that make a bitmap within the render limit.
bool FitsRenderLimit(double width, double height);

// The live bitmaps of object renders together hold at most RenderPixelFactor times the pixels of the
// bitmap the objects are drawn into (SetRenderTargetPixels), and never less than RenderPixelFloor: a
// damaged page of many huge objects then costs no more memory than a sound page in the same view.
// Screen renders and output renders (made while an OutputRenderScope lives) are counted apart, each
// against its own target: the screen renderings of the page never take the room an output page needs.
constexpr double RenderPixelFloor = 33554432.0;
constexpr double RenderPixelFactor = 8.0;

// Declares the pixels of the largest bitmap that object renders are drawn into (the canvas's page bitmap,
// an output page) for the renders made now (screen or output); returns the previous value.
double SetRenderTargetPixels(double pixels);
// The pixels held by the render bitmaps alive now, screen and output renders together.
double LiveRenderPixels();
// How many more pixels the renders made now may allocate before their allowance refuses a bitmap.
double FreeRenderPixels();

// A new 32-bit ARGB bitmap of trunc(width) x trunc(height) pixels cleared to transparent white; null below
// one pixel a side, beyond the render limit, or when the render bitmaps alive would then hold more pixels
// than their allowance. Every object render allocates its bitmaps here.
std::unique_ptr<Gdiplus::Bitmap> NewRenderBitmap(double width, double height);
// How many render bitmaps were refused so far because the render bitmaps alive held their allowance.
long long RefusedRenderBitmaps();
// The pixels of the last bitmap refused for the allowance.
double LastRefusedRenderPixels();
// How many render bitmaps could not be had so far: refused for the allowance, beyond the render limit or
// not allocated, together with the pictures that could not be decoded for their size or want of memory
// (Gdiplus::PictureDecodesRefusedForSize). A request below one pixel a side is no failure (the object is
// too small to show), nor is a picture whose source is missing or no picture (it has its own look).
// An output that sees this move while it renders makes no page rather than one with a hole in it.
long long FailedRenderBitmaps();
// Counts a bitmap that a render needed and could not have, allocated outside NewRenderBitmap.
void CountFailedRenderBitmap();

// Makes the renders of its lifetime output renders: CEnvParam::RenderingOutput is 1 (objects render their
// output form), the render bitmaps are counted as output renders against the output page of the given
// pixels, and the pictures decoded are the output's (DecodedPicturesForOutput), given back when it ends.
// Everything is put back when it ends, also by an exception, so that later screen renders never run in
// output mode or against the output's target, nor draw from the output's decodes.
class OutputRenderScope
{
public:
    explicit OutputRenderScope(double outputPixels);
    ~OutputRenderScope();
    OutputRenderScope(const OutputRenderScope&) = delete;
    OutputRenderScope& operator=(const OutputRenderScope&) = delete;

private:
    int m_renderingOutput;
    bool m_wasOutput;
    double m_outputTarget;
    DecodedPicturesForOutput m_decodes;
};
