#pragma once
// DesignerView: what the settings, the styles and the page objects see of the main view: the context on
// which text is measured (in place of a client device context of the main window) and the link to the
// page canvas with its text-editing state. The application shell's view derives from it.

#include "platform/fonts/MeasuringContext.h"

class CCanvasView;

class DesignerView
{
public:
    DesignerView() = default;
    virtual ~DesignerView() = default;
    DesignerView(const DesignerView&) = delete;
    DesignerView& operator=(const DesignerView&) = delete;

    // Text metrics and glyph outlines of word art, calendar items and comic texts are taken here.
    MeasuringContext Measuring;
    // The page canvas, created with the view; not owned here.
    CCanvasView* CanvasView = nullptr;

    // The canvas's text-editing state (CCanvasView::TextEditState): 0 while no text is being edited.
    // Page objects below the canvas ask here; the shell's view answers from its canvas.
    virtual int CanvasTextEditState() const { return 0; }
};
