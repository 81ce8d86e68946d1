/*
 * Builds a CMainFrame over a canvas and view owned by the test, and snapshots the global
 * theEnvParam so that changes to it end with the test. MainFrameTest::SetUp fills the profile,
 * date and palettes with known values, links canvas to view and view to theEnvParam, then calls
 * CreateFrame, so the frame starts on settings already in place. Tests put objects on the canvas
 * with AddElement or AddObject, choose among them with Select, and read the result through Find,
 * PaneText and Probe. The member order matters: the snapshot is taken first and put back last.
 */
#pragma once
// The main frame hosted as the designer hosts it: an application object of the test's own with a
// profile in a fresh folder, the stand-in main view with a page canvas, and the global settings put
// back after each test.

#include "Calendar/calendar/CCalendarImage.h"
#include "Calendar/canvas/CCanvasView.h"
#include "Calendar/pageobjects/CArtfont.h"
#include "Calendar/pageobjects/CRendImage.h"
#include "Calendar/settings/CEnvParam.h"
#include "Calendar/settings/DesignerView.h"
#include "Calendar/shell/CMainFrame.h"
#include "Calendar/shell/CommandIds.h"
#include "Calendar/shell/FrameSelection.h"
#include "platform/system/AppProfile.h"
#include "platform/ui/ApplicationLook.h"
#include "platform/ui/CCmdUI.h"
#include "platform/ui/RibbonBar.h"
#include "platform/ui/RibbonComboBox.h"
#include "platform/ui/RibbonElement.h"
#include "platform/ui/RibbonGallery.h"
#include "platform/ui/RibbonSlider.h"
#include "tests/Calendar/settings/SavedCalendarParams.h"
#include "tests/platform/ui/RibbonTestSupport.h"

#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

// The settings the frame reads or writes, as they were before a test.
class SavedSettings
{
public:
    // The scalar members have already copied their settings through their default initialisers;
    // the body takes the arrays and the values reached through CurrentStyle.
    SavedSettings()
    {
        std::memcpy(m_zoom, theEnvParam.ZoomFactors, sizeof m_zoom);
        // The style's contents are saved, not the CurrentStyle pointer. The destructor writes to
        // whichever style is current then, so a test must leave the pointer as it found it.
        m_font = theEnvParam.CurrentStyle->LogFont;
        m_sameHeight = theEnvParam.CurrentStyle->SameHeight;
        m_aligns.Copy(theEnvParam.CurrentLineAligns);
        std::memcpy(m_recent, theEnvParam.RecentColors, sizeof m_recent);
        std::memcpy(m_theme, theEnvParam.ThemeColors, sizeof m_theme);
        std::memcpy(m_standard, theEnvParam.StandardColors, sizeof m_standard);
    }
    ~SavedSettings()
    {
        CEnvParam& env = theEnvParam;
        std::memcpy(env.ZoomFactors, m_zoom, sizeof m_zoom);
        env.CurrentStyle->LogFont = m_font;
        env.CurrentStyle->SameHeight = m_sameHeight;
        env.CurrentLineAligns.Copy(m_aligns);
        std::memcpy(env.RecentColors, m_recent, sizeof m_recent);
        std::memcpy(env.ThemeColors, m_theme, sizeof m_theme);
        std::memcpy(env.StandardColors, m_standard, sizeof m_standard);
        // Reset to null rather than to an earlier value, because the view a test sets here is a
        // member of its fixture and dies with it.
        env.CurrentView = nullptr;
        env.RecentColorCount = m_recentCount;
        env.CurrentFitToFrame = m_fit;
        env.SelectionSameFace = m_sameFace;
        env.SelectionSameSize = m_sameSize;
        env.CanUndo = m_undo;
        env.CanRedo = m_redo;
        env.ShowRulers = m_rulers;
        env.ShowGrid = m_grid;
        env.CanvasWidth = m_width;
        env.CanvasHeight = m_height;
        env.CanvasDpi = m_dpi;
    }

private:
    SavedCalendarParams m_calendar;
    float m_zoom[CEnvParam::ZoomLevelCount];
    LOGFONT m_font;
    int m_sameHeight;
    CUIntArray m_aligns;
    COLORREF m_recent[CEnvParam::PaletteSize];
    COLORREF m_theme[CEnvParam::ThemeColorCount];
    COLORREF m_standard[CEnvParam::PaletteSize];
    int m_recentCount = theEnvParam.RecentColorCount;
    int m_fit = theEnvParam.CurrentFitToFrame;
    int m_sameFace = theEnvParam.SelectionSameFace;
    int m_sameSize = theEnvParam.SelectionSameSize;
    int m_undo = theEnvParam.CanUndo;
    int m_redo = theEnvParam.CanRedo;
    int m_rulers = theEnvParam.ShowRulers;
    int m_grid = theEnvParam.ShowGrid;
    float m_width = theEnvParam.CanvasWidth;
    float m_height = theEnvParam.CanvasHeight;
    float m_dpi = theEnvParam.CanvasDpi;
};

class MainFrameTest : public ::testing::Test
{
protected:
    // A failed ASSERT here skips the test body, but TearDown still runs.
    void SetUp() override
    {
        // The Qt application has to exist before the frame, which is a widget, is built.
        TestApp();
        ASSERT_TRUE(m_dir.isValid());
        m_profile = std::make_unique<AppProfile>(m_dir.filePath(QStringLiteral(u"profile.ini")));
        // A plain pointer; m_profile keeps ownership and has to outlive the frame's use of the
        // application.
        m_application.Profile = m_profile.get();
        theEnvParam.CalendarParams.Year = 2027;
        theEnvParam.CalendarParams.Month = 5;
        theEnvParam.RecentColorCount = 0;
        // The formula gives each index its own colour, so a mixed-up index shows. For i = 7 it is
        // RGB(28, 227, 3), as 7 * 37 = 259 and 259 % 256 = 3.
        for (int i = 0; i < CEnvParam::ThemeColorCount; ++i)
            theEnvParam.ThemeColors[i] = RGB(i * 4, 255 - i * 4, (i * 37) % 256);
        for (int i = 0; i < CEnvParam::PaletteSize; ++i)
        {
            theEnvParam.StandardColors[i] = RGB(250 - i * 20, i * 20, 128);
            theEnvParam.RecentColors[i] = RGB(10 + i * 20, 200, 20 + i * 10);
        }
        m_view.CanvasView = &m_canvas;
        theEnvParam.CurrentView = &m_view;
        CreateFrame();
    }
    void TearDown() override
    {
        m_frame.reset();
        // The query is a global setting, so one left installed would carry over into the next
        // test.
        SetComicEditedTextQuery(nullptr);
    }

    // Also lets a test build the frame again after changing settings or the profile. The ASSERT
    // leaves just this function, so a caller goes on after a failed creation.
    void CreateFrame()
    {
        // The old frame is destroyed before the new one is constructed; assigning the new one
        // directly would have both alive for a while.
        m_frame.reset();
        m_frame = std::make_unique<CMainFrame>(m_application);
        ASSERT_EQ(0, m_frame->OnCreate());
        m_frame->resize(1600, 600);
        m_frame->show();
        QApplication::setActiveWindow(m_frame.get());
    }

    CMainFrame& Frame() { return *m_frame; }
    // Null when the id is not found or the element is not a T, so a test should check the result
    // before using it.
    template <class T = RibbonElement> T* Find(UINT id) { return qobject_cast<T*>(m_frame->FindByID(id)); }
    // The id must belong to an existing element, as the pointer is used unchecked.
    QString PaneText(UINT id) { return m_frame->FindByID(id)->GetText(); }

    // What the update rules say about a command, asked the way the frame asks before running one.
    CCmdUI Probe(UINT id)
    {
        CCmdUI cmdUI(id);
        m_frame->Router().Update(cmdUI);
        return cmdUI;
    }

    // The leading :: picks the free helper; without it the name would resolve to this member,
    // which takes no argument.
    void WaitForIdlePass() { ::WaitForIdlePass(*m_frame); }

    // Puts an object on the page (the canvas owns it) and returns it.
    template <class T> T* AddElement(std::unique_ptr<T> object)
    {
        // Taken before the move, which leaves object empty.
        T* raw = object.get();
        m_canvas.Elements.Add(std::move(object));
        // Must follow the Add above, since the new index is derived from the grown size: the third
        // object gets index 2 and goes to the end of ZOrder.
        m_canvas.ZOrder.Add(static_cast<UINT>(m_canvas.Elements.GetSize() - 1));
        return raw;
    }
    CRendImage* AddObject(int kind)
    {
        auto object = std::make_unique<CRendImage>();
        object->Kind = kind;
        return AddElement(std::move(object));
    }
    // Replaces the selection with these positions in Elements. Neither they nor focus are checked
    // against the number of objects.
    void Select(std::initializer_list<int> indices, int focus)
    {
        m_canvas.Selection.RemoveAll();
        for (int index : indices)
            m_canvas.Selection.Add(static_cast<UINT>(index));
        m_canvas.FocusIndex = focus;
    }

    // Declared first, so it is constructed before SetUp changes a setting and destroyed after the
    // frame, view and canvas, which may still use the settings as they go.
    SavedSettings m_saved;
    // Declared before the profile, so the folder is removed after the profile has been destroyed.
    QTemporaryDir m_dir;
    std::unique_ptr<AppProfile> m_profile;
    FrameApplication m_application;
    CCanvasView m_canvas;
    DesignerView m_view;
    std::unique_ptr<CMainFrame> m_frame;
};
