#pragma once
// The application's document, main view and recent-file list as the host of the document commands, so
// that keys, ribbon, quick-access bar, recent and dropped files all run the same New, Open and Save.

#include "Calendar/shell/DocumentCommands.h"

class CGlimmarkApp;

class AppDocumentHost : public DocumentHost
{
public:
    // The application must have its document.
    explicit AppDocumentHost(CGlimmarkApp& app) : m_app(app) {}

    DesignerDocument& Document() override;
    int& FormatNumber() override;
    CString FilePath() const override;
    void SetFilePath(const CString& path) override;
    void SetPathName(const CString& path, BOOL addToRecent) override;
    CString GetTitle() const override;
    void SetTitle(const CString& title) override;
    BOOL IsModified() const override;
    void SetModified(BOOL modified) override;
    void StorePage() override;
    std::unique_ptr<Gdiplus::Bitmap> RenderPage(int width, int height) override;
    void ShowNewDocument() override;
    void ShowLoadedDocument() override;

private:
    void HandToCanvas();

    CGlimmarkApp& m_app;
};
