// Where the settings pages put their controls in the real main window, at
// the two screen sizes users have most: the clouds' column heads over their
// columns and no empty box on the expert pages.

#include "ui/look/ThemesParsers.h"
#include "ui/main/MainWindowFixture.h"
#include "ui/main/folders/MainClouds.h"
#include "ui/main/lifecycle/MainFirstShow.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>

#include <cstdlib>
#include <string>

namespace {

// A maximised window's client area under a title bar.
const QSize kScreens[] = {QSize(1366, 748), QSize(1920, 1060)};

// Opens the real main window at a given client size with the real clouds page hooked in, and
// measures controls in the window's own coordinates.
class SettingsLayout : public MainWindowTest {
protected:
    void TearDown() override
    {
        MainWindowTest::TearDown();
        // The scale is reset only after the window is gone, so a scale one test sets does not
        // carry into the next.
        SetScreenScale(1.0f);
    }
    void open(const QSize& size)
    {
        // The clouds hook has to be set before the form is built for the settings page to get real
        // cloud rows.
        MainCreateHooks().Clouds = [](TfMain& f) { return MakeMainClouds(f); };
        form = std::make_unique<TfMain>(TMainStartOptions{});
        form->resize(size);
        form->show();
        // Layout is measured only after the window is exposed.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }
    void showPage(const char* pages, const char* page)
    {
        find<QTabWidget>(pages)->setCurrentWidget(find<QWidget>(page));
        // Processing events lets the newly current page lay itself out before it is measured.
        QCoreApplication::processEvents();
    }
    QRect inWindow(const QWidget* control) const
    {
        // Maps the control's top-left corner into the form, so that controls with different
        // parents can be compared.
        return QRect(control->mapTo(form.get(), QPoint(0, 0)), control->size());
    }
};

TEST_F(SettingsLayout, EachCloudColumnHeadStandsOverItsColumn)
{
    // This makes four runs, two scales over both screen sizes. Each run builds its own form and
    // resets it.
    for (const float scale : {1.0f, 1.5f})
        for (const QSize& screen : kScreens) {
            SCOPED_TRACE(std::to_string(screen.width()) + " at scale " + std::to_string(scale));
            SetScreenScale(scale);
            open(screen);
            showPage("pcMain", "tsParams");
            showPage("pcParams", "tsParamsClouds");
            ASSERT_NE(form->DiskCloud, nullptr);
            // The column heads are compared with the first row's edits.
            const TDiskCloud::Row& first = form->DiskCloud->Rows().front();
            const struct {
                const char* head;
                const QLineEdit* column;
            } heads[] = {{"lCloudName", first.NameEdit}, {"lCloudPath", first.FolderEdit}};
            for (const auto& h : heads) {
                SCOPED_TRACE(h.head);
                const auto* head = find<QLabel>(h.head);
                ASSERT_TRUE(head->isVisible());
                const QRect place = inWindow(head);
                const QRect column = inWindow(h.column);
                // A head's left edge may stand up to 4 pixels from its column's.
                EXPECT_LE(std::abs(place.left() - column.left()), 4)
                    << "head at " << place.left() << ", column at " << column.left();
                EXPECT_LE(place.bottom(), column.top()) << "the head lies above the first row";
                // A head's bottom must lie no more than one line height above the first row's top.
                EXPECT_GE(place.bottom(), column.top() - head->fontMetrics().height())
                    << "the head lies right above the first row";
                // The head is at least as wide as its text, so the text is not cut off.
                EXPECT_GE(head->width(), head->fontMetrics().horizontalAdvance(head->text()));
            }
            // The form is dropped so the next size opens a new window.
            form.reset();
        }
}

// A group box shows something: a memo with lines or any other control of
// its own (a control's inner parts have no name or Qt's).
bool showsSomething(const QGroupBox& box)
{
    for (const QWidget* child : box.findChildren<QWidget*>()) {
        const QString name = child->objectName();
        // Hidden children, unnamed inner parts and Qt's own 'qt_' parts are skipped.
        if (!child->isVisibleTo(&box) || name.isEmpty() || name.startsWith(QLatin1String("qt_")))
            continue;
        const auto* memo = qobject_cast<const QPlainTextEdit*>(child);
        // Any named control that is not a memo counts at once. A memo counts only when it holds
        // text.
        if (!memo || !memo->toPlainText().isEmpty())
            return true;
    }
    return false;
}

TEST_F(SettingsLayout, TheDatesProxyAndCacheTabHasNoEmptyBoxAndListsAnIssueFound)
{
    for (const QSize& screen : kScreens) {
        SCOPED_TRACE(screen.width());
        open(screen);
        showPage("pcMain", "tsParams");
        showPage("pcParams", "tsParamsExpert");
        showPage("pcParamsExpert", "tsParamsExpert3");
        const auto* page = find<QWidget>("pParamsExpert3");
        // Every visible group box on the page must show something.
        for (const QGroupBox* box : page->findChildren<QGroupBox*>())
            if (box->isVisible())
                EXPECT_TRUE(showsSomething(*box)) << box->objectName().toStdString() << " stands empty";
        const auto* issues = find<QGroupBox>("gbConfigIssues");
        // While no issue has been found, the issues box stays hidden.
        EXPECT_FALSE(issues->isVisible());
        // The cache box keeps its place under the date and proxy row.
        const QRect clean = inWindow(find<QWidget>("gbCacheClean"));
        // The gap from the proxy button's bottom to the cache box's top stays under three times
        // the cache box's height.
        EXPECT_LT(clean.top() - inWindow(find<QWidget>("bProxy")).bottom(), 3 * clean.height());

        // Adding an issue shows the box. The box must then fit inside the page and stay clear of
        // the cache box.
        AddConfigIssue(*form, QStringLiteral("Thumbnails are off!"), QStringLiteral("Turn them on"));
        QCoreApplication::processEvents();
        ASSERT_TRUE(issues->isVisible());
        EXPECT_TRUE(showsSomething(*issues));
        EXPECT_TRUE(inWindow(page).contains(inWindow(issues)));
        EXPECT_FALSE(inWindow(issues).intersects(inWindow(find<QWidget>("gbCacheClean"))));
        form.reset();
    }
}

} // namespace
