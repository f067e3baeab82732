// The folder tree with 50,000 folders, all expanded, six levels deep: a
// whole relayout, a paint of the visible band at the top, middle and bottom
// of the tree, and the pointer moving down the rows on screen (hover
// tracking and the repaint of the rows it changes).

#include "ui/look/Container.h"
#include "ui/look/ThemeValues.h"
#include "ui/look/TreeEx.h"
#include "ui/look/TreeExLayout.h"
#include "ui/look/TreeExView.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

namespace {

constexpr int kNodes = 50000;
constexpr int kFanOut = 6;

struct NoOwner : TTreeExOwner {
    void TreeExEvent(TTreeExNode*, int32_t) override {}
};

struct BigTree {
    BigTree()
    {
        tree.Init(&owner);
        TTreeExNode* root = tree.AddNode(nullptr, tdRoot, QString(), QString(), QString());
        // Breadth first, so that every level below the root is full before
        // the next one starts.
        std::vector<TTreeExNode*> level{root};
        int count = 0;
        while (count < kNodes) {
            std::vector<TTreeExNode*> next;
            for (TTreeExNode* parent : level) {
                for (int i = 0; i < kFanOut && count < kNodes; ++i, ++count) {
                    const QString name = QStringLiteral("Folder %1").arg(count);
                    next.push_back(tree.AddNode(parent, tdFolder, name, name, QString()));
                }
                if (parent != root)
                    parent->Row.Expanded = true;
            }
            level.swap(next);
        }
        for (int i = 0; i < 10; ++i) {
            QImage box(15, 15, QImage::Format_ARGB32_Premultiplied);
            box.fill(QColor::fromHsv(36 * i, 200, 200));
            checkBoxes.Add(box);
        }
        view = std::make_unique<TTreeExView>(tree, dmContainer->ilTreeExArrow, dmContainer->ilTreeExDirs, checkBoxes,
                                             1.0f);
        view->resize(400, 800);
        view->show();
        QApplication::processEvents();
        view->RefreshTree(true);
    }

    void ScrollTo(double fraction)
    {
        QScrollBar* bar = view->verticalScrollBar();
        bar->setValue(int(bar->maximum() * fraction));
        QApplication::processEvents();
    }

    NoOwner owner;
    TTreeEx tree;
    TThemeImageList checkBoxes{15, 15};
    std::unique_ptr<TTreeExView> view;
};

BigTree& Tree()
{
    static BigTree tree;
    return tree;
}

void BM_TreeExLayout(benchmark::State& state)
{
    BigTree& t = Tree();
    const TTreeExMetrics metrics = t.view->Metrics();
    for (auto _ : state)
        t.tree.Layout(metrics);
    state.counters["rows"] = t.tree.RowCounter;
}
BENCHMARK(BM_TreeExLayout)->Unit(benchmark::kMillisecond);

// Argument: the scroll position in per cent of the range.
void BM_TreeExPaint(benchmark::State& state)
{
    BigTree& t = Tree();
    t.ScrollTo(double(state.range(0)) / 100.0);
    QImage canvas(t.view->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state)
        t.view->viewport()->render(&canvas);
    state.counters["painted rows"] = t.view->LastPaintedRows();
}
BENCHMARK(BM_TreeExPaint)->Arg(0)->Arg(50)->Arg(100)->Unit(benchmark::kMicrosecond);

// One iteration is one pointer move with the repaint it causes; the moves
// go down every row on screen, onto its caption and then onto its icon, and
// start again at the top.
void BM_TreeExHover(benchmark::State& state)
{
    BigTree& t = Tree();
    t.ScrollTo(double(state.range(0)) / 100.0);
    QWidget* area = t.view->viewport();
    std::vector<QPointF> points;
    const QPoint top = t.view->ContentPoint(QPoint(0, 0));
    t.tree.ForEachRowIn(top.y(), top.y() + area->height(), [&](TTreeExNode* node) {
        const TTreeExRow& r = node->Row;
        points.emplace_back(t.view->ViewportPoint(QPoint(r.Caption.Left + 4, r.Caption.Top + 4)));
        points.emplace_back(t.view->ViewportPoint(QPoint(r.Icon.Left + 4, r.Icon.Top + 4)));
    });
    size_t next = 0;
    int painted = 0;
    for (auto _ : state) {
        const QPointF p = points[next];
        next = (next + 1) % points.size();
        QMouseEvent move(QEvent::MouseMove, p, area->mapToGlobal(p), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(area, &move);
        QApplication::processEvents();
        painted = std::max(painted, t.view->LastPaintedRows());
    }
    state.counters["most rows painted"] = painted;
}
BENCHMARK(BM_TreeExHover)->Arg(0)->Arg(100)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TdmContainer container;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The tree goes before the pictures it draws with.
    Tree().view.reset();
    return 0;
}
