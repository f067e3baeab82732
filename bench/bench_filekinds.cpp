// File identification looks up the card of every file it finds, and the
// picture loaders and metadata readers detect the format of every file they
// open. Google Benchmark prints the time of one card lookup and of one
// detection.

#include "filekinds/IdCardsDetect.h"
#include "filekinds/IdCardsMap.h"
#include "platform/RegistryStore.h"

#include <benchmark/benchmark.h>

#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

class NoFileClasses : public TFileClassSource {
public:
    std::vector<TFileClass> FileClasses() const override { return {}; }
};

// Built once, with a registry of its own so that no user file is touched.
const TExtIdCards& Cards()
{
    static QTemporaryDir dir;
    static platform::RegistryStore store(dir.path() + QStringLiteral("/registry.json"));
    static const std::unique_ptr<TExtIdCards> cards = [] {
        platform::RegistryStore::setGlobalForTests(&store);
        auto built = std::make_unique<TExtIdCards>(NoFileClasses(), TDarkTexts{});
        platform::RegistryStore::setGlobalForTests(nullptr);
        return built;
    }();
    return *cards;
}

void CardOfExtension(benchmark::State& state)
{
    const TExtIdCards& cards = Cards();
    const QString extension = QStringLiteral(".jpg");
    for (auto _ : state)
        benchmark::DoNotOptimize(cards.GetIdCard(extension));
}
BENCHMARK(CardOfExtension);

void CardOfPath(benchmark::State& state)
{
    const TExtIdCards& cards = Cards();
    const QString path = QStringLiteral("/home/user/Pictures/2024/holiday-2024-03-05-beach-sunset.heic");
    for (auto _ : state)
        benchmark::DoNotOptimize(cards.GetIdCard(path));
}
BENCHMARK(CardOfPath);

void CardOfUnknownPath(benchmark::State& state)
{
    const TExtIdCards& cards = Cards();
    const QString path = QStringLiteral("/home/user/Documents/build/output/module.o.d");
    bool found = false;
    for (auto _ : state)
        benchmark::DoNotOptimize(cards.GetIdCard(path, &found));
}
BENCHMARK(CardOfUnknownPath);

void KindOfPath(benchmark::State& state)
{
    const TExtIdCards& cards = Cards();
    const QString path = QStringLiteral("/home/user/Music/album/track01.flac");
    for (auto _ : state)
        benchmark::DoNotOptimize(cards.GetFileKind(path));
}
BENCHMARK(KindOfPath);

// A JPEG (the first group), a Canon CR2 (a later row of its group) and a
// buffer that matches nothing.
void Detection(benchmark::State& state)
{
    static const uint8_t jpeg[] = {0xFF, 0xD8, 0xFF, 0xE1, 0x00, 0x10, 'E', 'x', 'i', 'f', 0, 0, 'I', 'I', '*', 0};
    static const uint8_t cr2[] = {'I', 'I', '*', 0, 0x10, 0, 0, 0, 'C', 'R', 2, 0, 0, 0, 0, 0};
    static const uint8_t text[] = {'H', 'e', 'l', 'l', 'o', ',', ' ', 'w', 'o', 'r', 'l', 'd', '!', '\n', 0, 0};
    const uint8_t* buffers[] = {jpeg, cr2, text};
    const uint8_t* buffer = buffers[state.range(0)];
    for (auto _ : state) {
        benchmark::DoNotOptimize(buffer);
        benchmark::DoNotOptimize(DetectFileFormat(buffer, sizeof jpeg, false));
    }
}
BENCHMARK(Detection)->DenseRange(0, 2);

} // namespace

BENCHMARK_MAIN();
