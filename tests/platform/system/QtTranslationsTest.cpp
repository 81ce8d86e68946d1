/*
 * Checks that message-box buttons take their texts from the Qt catalogue in a given folder, by
 * showing a real modal box and reading its buttons. ShowOkCancelBox routes ShowMessageBox to a Qt
 * handler, and a timer reads the texts and presses Cancel while that call is still waiting. The
 * first test does this once per folder, holding the translator meanwhile; the second calls the
 * installer with no QApplication.
 */
#include "platform/system/QtTranslations.h"

#include "platform/system/MessageBox.h"
#include "platform/system/QtMessageBoxHandler.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTranslator>
#include <gtest/gtest.h>

#include <memory>

namespace
{

struct ButtonTexts
{
    QString Ok;
    QString Cancel;
};

// The texts on the buttons of an "OK / Cancel" box shown through the programs' message-box handler; the
// box is answered with Cancel.
ButtonTexts ShowOkCancelBox()
{
    QtMessageBoxHandler handler;
    MessageBoxHandler* previous = SetMessageBoxHandler(&handler);
    ButtonTexts texts;
    // ShowMessageBox returns only once the box is answered, so the answer has to come from a timer
    // served by the box's own event loop.
    QTimer answerer;
    QObject::connect(&answerer, &QTimer::timeout,
                     [&]
                     {
                         auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                         // A tick can come before the box is up; the timer repeats, so the next
                         // one tries again.
                         if (box == nullptr)
                             return;
                         texts.Ok = box->button(QMessageBox::Ok)->text();
                         texts.Cancel = box->button(QMessageBox::Cancel)->text();
                         box->button(QMessageBox::Cancel)->click();
                     });
    answerer.start(20);
    const int answer = ShowMessageBox("文件已修改，是否保存?", MB_OKCANCEL);
    // The handler is local to this function, so the previous one goes back before it is destroyed.
    SetMessageBoxHandler(previous);
    EXPECT_EQ(answer, IDCANCEL);
    return texts;
}

TEST(QtTranslationsTest, MessageBoxButtonsSpeakChineseWithTheInstalledTranslations)
{
    // QApplication keeps referring to argc and argv, so they are declared before it and outlive
    // it.
    int argc = 1;
    char name[] = "system_tests";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());

    const struct
    {
        QString Folder;
        bool Installed;
        QString Ok;
        QString Cancel;
    } cases[] = {
        // A folder without the catalogue leaves Qt's English texts, without an error.
        {empty.path(), false, QStringLiteral("OK"), QStringLiteral("Cancel")},
        {QtTranslationsFolder(), true, QStringLiteral(u"确定"), QStringLiteral(u"取消")},
    };
    for (const auto& entry : cases)
    {
        // Held for one pass: it must live while the box is shown, and destroying a QTranslator
        // also removes it from the application, so no pass affects the next.
        std::unique_ptr<QTranslator> translator(InstallQtTranslations(entry.Folder));
        EXPECT_EQ(translator != nullptr, entry.Installed) << entry.Folder.toStdString();
        const ButtonTexts texts = ShowOkCancelBox();
        EXPECT_EQ(texts.Ok, entry.Ok) << entry.Folder.toStdString();
        EXPECT_EQ(texts.Cancel, entry.Cancel) << entry.Folder.toStdString();
    }
}

TEST(QtTranslationsTest, NothingIsInstalledWithoutAnApplication)
{
    EXPECT_EQ(InstallQtTranslations(), nullptr);
}

} // namespace
