// The tips' markup into the rich edit: the longest text of the English table
// rendered and measured at the tips window's width, and a hostile text of 1 Mi characters
// (tags, brackets, digits, line breaks, lone surrogates, stray bytes).

#include "BenchWidgetsMain.h"
#include "settings/LangEnglish.h"
#include "ui/look/Bbcode2richedit.h"

#include <QApplication>
#include <QRandomGenerator>
#include <QTextBrowser>
#include <QTextDocument>

#include <benchmark/benchmark.h>

namespace {

constexpr int kTipTextWidth = 655;

QString longestEnglishText()
{
    QByteArray longest;
    for (const auto& [id, text] : EnglishLangEntries())
        if (text.size() > longest.size())
            longest = text;
    return QString::fromUtf8(longest);
}

// Garbage of every kind inside tags that mostly close, so that most of the
// text reaches the document: an unbalanced tag hides only its own span.
QString hostileText(qsizetype size, bool straySizeTags = false)
{
    static const char* const garbage[] = {"[B]", "[x]", "[", "]", "#", "=", "\r\n", "\t", "FF00aa", "[/q]",
                                          "http://x.example/", "www.y.example ", "<b>&amp;", "word ",
                                          "4294967296"};
    static const char* const kinds[][2] = {{"[b]", "[/b]"},        {"[u]", "[/u]"},         {"[i]", "[/i]"},
                                           {"[s]", "[/s]"},        {"[color=#%1]", "[/color]"}, {"[font=%1]", "[/font]"},
                                           {"[size=%1]", "[/size]"}, {"[left]", "[/left]"},   {"[center]", "[/center]"},
                                           {"[right]", "[/right]"}};
    QRandomGenerator random(1048576);
    QString text;
    text.reserve(size + 4096);
    while (text.size() < size) {
        QList<int> open;
        for (int depth = random.bounded(5); depth > 0; --depth) {
            const int kind = random.bounded(10);
            if (open.contains(kind))
                continue;
            open.append(kind);
            QString tag = QLatin1String(kinds[kind][0]);
            if (kind == 4)
                tag = tag.arg(random.bounded(2) ? QStringLiteral("%1").arg(random.bounded(0x1000000), 6, 16, QLatin1Char('0'))
                                                : QStringLiteral("FFF"));
            else if (kind == 5)
                tag = tag.arg(random.bounded(2) ? QStringLiteral("Courier New") : QString());
            else if (kind == 6)
                tag = tag.arg(QString::number(random.generate64() >> random.bounded(64)));
            text += tag;
        }
        for (int pieces = random.bounded(5, 40); pieces > 0; --pieces) {
            switch (random.bounded(8)) {
            case 0:
                text += QString::number(random.bounded(100000));
                break;
            case 1:
                text += QChar(char16_t(0xD800 + random.bounded(0x800)));
                break;
            case 2: {
                QByteArray bytes(3, Qt::Uninitialized);
                for (char& b : bytes)
                    b = char(random.bounded(256));
                text += QString::fromUtf8(bytes);
                break;
            }
            case 3:
                // Unbalanced, but only inside a tag: at the top it would
                // hide the whole rest of the text.
                if (!open.isEmpty() && random.bounded(20) == 0)
                    text += QLatin1String(kinds[random.bounded(4)][0]);
                break;
            default:
                if (straySizeTags && random.bounded(16) == 0)
                    text += QLatin1String("[size=");
                else
                    text += QLatin1String(garbage[random.bounded(int(std::size(garbage)))]);
                break;
            }
        }
        for (auto it = open.crbegin(); it != open.crend(); ++it)
            text += QLatin1String(kinds[*it][1]);
    }
    text.truncate(size);
    return text;
}

void renderAndMeasure(benchmark::State& state, const QString& text)
{
    QTextBrowser edit;
    edit.setFrameShape(QFrame::NoFrame);
    edit.resize(kTipTextWidth, 182);
    int32_t height = 0;
    for (auto _ : state) {
        edit.clear();
        TBBCode2RichEdit render(&edit);
        render.SetTabStops(10);
        render.Render(text, true);
        height = render.ContentHeight();
        benchmark::DoNotOptimize(height);
    }
    state.counters["characters"] = double(text.size());
    state.counters["shown"] = double(edit.document()->characterCount());
    state.counters["content height"] = height;
}

void BM_LongestEnglishText(benchmark::State& state)
{
    renderAndMeasure(state, longestEnglishText());
}
BENCHMARK(BM_LongestEnglishText)->Unit(benchmark::kMillisecond);

// 2^20 characters, and smaller ones to show how the time grows.
void BM_Hostile(benchmark::State& state)
{
    renderAndMeasure(state, hostileText(qsizetype(state.range(0))));
}
BENCHMARK(BM_Hostile)->Arg(1 << 14)->Arg(1 << 16)->Arg(1 << 18)->Arg(1 << 20)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_HostileWalkOnly(benchmark::State& state)
{
    const QString text = hostileText(qsizetype(1) << 20);
    for (auto _ : state) {
        int64_t runs = 0;
        WalkBBCode(text, {}, [&](QStringView, const TBBCodeFormat&) { ++runs; });
        benchmark::DoNotOptimize(runs);
        state.counters["runs"] = double(runs);
    }
}
BENCHMARK(BM_HostileWalkOnly)->Unit(benchmark::kMillisecond);

void BM_StraySizeTags(benchmark::State& state)
{
    const QString text = hostileText(qsizetype(state.range(0)), true);
    if (state.range(1) == 0) {
        for (auto _ : state) {
            int64_t runs = 0;
            WalkBBCode(text, {}, [&](QStringView, const TBBCodeFormat&) { ++runs; });
            state.counters["runs"] = double(runs);
        }
        return;
    }
    renderAndMeasure(state, text);
}
BENCHMARK(BM_StraySizeTags)->Args({1 << 14, 0})->Args({1 << 16, 0})->Args({1 << 14, 1})->Args({1 << 16, 1})->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunWidgetBenchmarks(argc, argv);
}
