#pragma once
// The canvas window over a real canvas: a canvas of class View (the canvas itself, or one that watches
// its handlers) on the fixture's document, in a widget that is shown, 400 x 300, with the first page laid
// out.

#include "CanvasTestSupport.h"

#include "Calendar/canvas/CCanvasWidget.h"

#include <QTest>

template <class CanvasClass> class CanvasWidgetFixture : public CanvasFixture
{
protected:
    void SetUp() override
    {
        App();
        CanvasFixture::SetUp();
        View = std::make_unique<CanvasClass>(CanvasHosts{&Parent, &Doc, nullptr, nullptr});
        Widget = std::make_unique<CCanvasWidget>(*View);
        Widget->resize(400, 300);
        Widget->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Widget.get()));
        Document->CurrentPage = 0;
        Widget->MoveWindow(View->LayoutPage(&Album(), 0, TRUE), TRUE);
        View->UpdateScrollSizes();
    }
    void TearDown() override
    {
        Widget.reset();
        View.reset();
        CanvasFixture::TearDown();
    }

    std::unique_ptr<CanvasClass> View;
    std::unique_ptr<CCanvasWidget> Widget;
};
