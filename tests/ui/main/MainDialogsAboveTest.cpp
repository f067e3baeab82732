// Dialogs come up owned by the main window, above it and active, whoever
// made them and with whatever owner.
#include "ui/main/lifecycle/MainDialogsAbove.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(MainDialogsAbove, EveryDialogIsOwnedByTheMainWindowAndActive)
{
    QWidget main;
    main.resize(800, 600);
    auto* above = new TDialogsAbove(main);
    qApp->installEventFilter(above);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));

    QDialog own(&main);
    auto ownerless = std::make_unique<QDialog>();
    QMessageBox box(QMessageBox::Warning, QStringLiteral("t"), QStringLiteral("x"));
    QDialog nested(ownerless.get());
    const struct {
        const char* what;
        QDialog* dialog;
        QWidget* owner;
    } cases[] = {
        {"owned by the main window", &own, &main},
        {"made without an owner", ownerless.get(), &main},
        {"a library's message box", &box, &main},
        {"owned by another dialog keeps that owner", &nested, ownerless.get()},
    };
    for (const auto& c : cases) {
        c.dialog->show();
        ASSERT_NE(c.dialog->windowHandle(), nullptr) << c.what;
        EXPECT_EQ(c.dialog->windowHandle()->transientParent(), c.owner->windowHandle()) << c.what;
        EXPECT_TRUE(QTest::qWaitForWindowActive(c.dialog)) << c.what;
    }
    for (const auto& c : cases)
        c.dialog->hide();

    // Without the main window shown there is nothing to stay above.
    main.hide();
    QDialog later;
    later.show();
    EXPECT_EQ(later.windowHandle()->transientParent(), nullptr);
    later.hide();
    qApp->removeEventFilter(above);
}

} // namespace
