// The filters of file properties in the real main window, at the two screen
// sizes users have most: with the default lists of name masks loaded, every
// control of the page lies inside its panel and nothing needs sideways
// scrolling.

#include "MainWindowRun.h"

#include <QComboBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>

namespace endtoend {
namespace {

class FilterPageWindow : public MainWindowRun {
protected:
    void ShowPage(const char* pages, const char* page)
    {
        auto* control = form->findChild<QTabWidget*>(QLatin1String(pages));
        ASSERT_NE(control, nullptr) << pages;
        auto* shown = form->findChild<QWidget*>(QLatin1String(page));
        ASSERT_NE(shown, nullptr) << page;
        control->setCurrentWidget(shown);
    }
};

TEST_F(FilterPageWindow, EveryPropertyFilterFitsItsPanelAtBothScreenSizes)
{
    // A maximised window's client area under a title bar.
    for (const QSize size : {QSize(1366, 748), QSize(1920, 1060)}) {
        SCOPED_TRACE(size.width());
        OpenWindow(services.Home(), size);
        ShowPage("pcMain", "tsScanConfig");
        ShowPage("pcConfig", "tsFilters");
        ShowPage("pcFilters", "tsFiltProperties");
        Settle(200);

        const auto* masks = form->findChild<QComboBox*>(QStringLiteral("cobFilenameWildcards"));
        ASSERT_NE(masks, nullptr);
        ASSERT_GT(masks->count(), 1) << "the default masks are loaded";
        const auto* box = form->findChild<QScrollArea*>(QStringLiteral("sbFiltProperties"));
        ASSERT_NE(box, nullptr);
        const QWidget* viewport = box->viewport();
        EXPECT_FALSE(box->horizontalScrollBar()->isVisible());
        EXPECT_LE(box->widget()->width(), viewport->width());
        for (const char* name : {"cobFilenameWildcards", "mPathWildcards", "dtpDateTimeFrom", "dtpDateTimeTo",
                                 "leFileSizeMin", "cbFileSizeMinUnit", "leFileSizeMax", "cbFileSizeMaxUnit"}) {
            const auto* control = box->widget()->findChild<QWidget*>(QLatin1String(name));
            ASSERT_NE(control, nullptr) << name;
            const QRect place(control->mapTo(viewport, QPoint(0, 0)), control->size());
            EXPECT_GT(place.width(), 0) << name;
            EXPECT_GE(place.left(), 0) << name;
            EXPECT_LE(place.right(), viewport->width() - 1) << name << " ends at " << place.right();
        }
        form.reset();
    }
}

} // namespace
} // namespace endtoend
