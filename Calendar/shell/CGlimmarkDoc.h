#pragma once
// CGlimmarkDoc: the designer's one document: the album with its temporary picture storage (from
// DesignerDocument), the file path and title, the modified flag and how the canvas is to take the
// document at its next paint (LoadOrigin: 1 new, 2 opened, -1 taken). The document commands
// (DocumentCommands) read and write the ".cal" container.

#include "Calendar/canvas/CanvasHosts.h"
#include "Calendar/settings/DesignerDocument.h"
#include "platform/core/CString.h"

#include <functional>

class CGlimmarkDoc : public DesignerDocument, public CanvasDocument
{
public:
    CGlimmarkDoc();
    ~CGlimmarkDoc() override;

    // A fresh album of the default page size; the canvas takes it as a new document. TRUE on success.
    virtual BOOL OnNewDocument();

    const CString& GetPathName() const { return m_pathName; }
    // Sets the path and the title (the file name without its folder and extension).
    void SetPathName(const CString& path);
    const CString& GetTitle() const { return m_title; }
    void SetTitle(const CString& title);
    // Told every title the document takes, so that the main window's title names the document.
    std::function<void(const CString& title)> TitleChanged;
    BOOL IsModified() const { return m_modified; }

    int LoadOrigin() const override { return m_loadOrigin; }
    void SetLoadOrigin(int origin) { m_loadOrigin = origin; }
    void SetModifiedFlag(BOOL modified) override { m_modified = modified; }

    // The container format number: 0 until a file is read or written, then the number read or 3.
    int FormatNumber = 0;

private:
    CString m_pathName;
    CString m_title;
    BOOL m_modified = FALSE;
    int m_loadOrigin = -1;
};
