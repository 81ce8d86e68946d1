#pragma once
// The least of the designer's main view that the settings, the styles and the page objects need: the
// context on which text is measured (in place of a client device context of the main window) and the
// link to the page canvas with its text-editing state. The application shell's view class takes its place.

#include "platform/fonts/MeasuringContext.h"

class CCanvasView;

class CGlimmarkView
{
public:
    CGlimmarkView() = default;
    virtual ~CGlimmarkView() = default;
    CGlimmarkView(const CGlimmarkView&) = delete;
    CGlimmarkView& operator=(const CGlimmarkView&) = delete;

    // Text metrics and glyph outlines of word art, calendar items and comic texts are taken here.
    MeasuringContext Measuring;
    // The page canvas, created with the view; not owned here.
    CCanvasView* CanvasView = nullptr;

    // The canvas's text-editing state (CCanvasView::TextEditState): 0 while no text is being edited.
    // Page objects below the canvas ask here; the shell's view answers from its canvas.
    virtual int CanvasTextEditState() const { return 0; }
};
