// The audio tag reader beside python3-mutagen over 1,000 generated files
// (MP3 with ID3v2.4, FLAC and Ogg Vorbis, a third each, every one with
// texts and a 300x300 JPEG cover):
//   - files/s reading every field and the cover, and the texts alone, warm;
//     beside mutagen.File over the same files in one python3 process (the
//     interpreter's start not counted);
//   - bytes read per file: what each reader asks of the kernel (rchar of
//     /proc/self/io over one pass), and what a pass over a cold page cache
//     brings in (the files' pages evicted, then the pages present counted),
//     which the device's readahead enlarges.
// Prints one line per figure and the ratios. Needs ffmpeg, convert and
// python3-mutagen.
//
// Usage: bench_audio_tags [--files N] [--seconds S] (default 1000 files of
// 30 s)

#include "decode/MediaInfoRecord.h"
#include "filekinds/IdCardsCard.h"
#include "metadata/MetadataAudio.h"

#include "BenchTools.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

struct AudioFile {
    QString path;
    uint16_t format;
};

// The bench's own files only: their pages are dropped from the page cache
// so that the next pass reads them from the disk again.
void Evict(const std::vector<AudioFile>& files)
{
    for (const AudioFile& f : files) {
        const int fd = ::open(QFile::encodeName(f.path).constData(), O_RDONLY);
        if (fd < 0)
            continue;
        ::fdatasync(fd);
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(fd);
    }
}

// Bytes of the files' pages present in the page cache.
uint64_t ResidentBytes(const std::vector<AudioFile>& files)
{
    const long page = ::sysconf(_SC_PAGESIZE);
    uint64_t total = 0;
    for (const AudioFile& f : files) {
        const int fd = ::open(QFile::encodeName(f.path).constData(), O_RDONLY);
        if (fd < 0)
            continue;
        const size_t size = size_t(QFileInfo(f.path).size());
        void* map = size ? ::mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0) : MAP_FAILED;
        if (map != MAP_FAILED) {
            std::vector<unsigned char> present((size + size_t(page) - 1) / size_t(page));
            if (::mincore(map, size, present.data()) == 0)
                for (unsigned char p : present)
                    total += (p & 1) ? uint64_t(page) : 0;
            ::munmap(map, size);
        }
        ::close(fd);
    }
    return total;
}

int ReadAll(const std::vector<AudioFile>& files, uint64_t mask)
{
    int tagged = 0;
    for (const AudioFile& f : files) {
        TMetadataAudio reader;
        if (reader.OpenFile(f.path, f.format) != 0)
            continue;
        MediaInfoRecord record;
        if (reader.Read(mask, record) == 0 && (record.Available & MI_TITLE))
            ++tagged;
    }
    return tagged;
}

// Tags the three templates with mutagen: the same texts and cover in each
// format's own way.
const char* const kTagScript = R"(
import base64, struct, sys
import mutagen.id3 as I
from mutagen.flac import FLAC, Picture
from mutagen.oggvorbis import OggVorbis
mp3, flac, ogg, cover = sys.argv[1:5]
data = open(cover, 'rb').read()
t = I.ID3()
t.add(I.TIT2(encoding=3, text='Bench title'))
t.add(I.TPE1(encoding=3, text='Bench artist'))
t.add(I.TALB(encoding=3, text='Bench album'))
t.add(I.TCON(encoding=3, text='Jazz'))
t.add(I.TRCK(encoding=3, text='3'))
t.add(I.TDRC(encoding=3, text='2004'))
t.add(I.COMM(encoding=3, lang='eng', desc='', text='A comment'))
t.add(I.APIC(encoding=3, mime='image/jpeg', type=3, desc='front', data=data))
t.save(mp3)
p = Picture()
p.type, p.mime, p.desc, p.width, p.height, p.depth, p.data = 3, 'image/jpeg', 'front', 300, 300, 24, data
texts = {'title': 'Bench title', 'artist': 'Bench artist', 'album': 'Bench album', 'genre': 'Jazz',
         'tracknumber': '3', 'date': '2004', 'comment': 'A comment'}
f = FLAC(flac)
f.update(texts)
f.add_picture(p)
f.save()
o = OggVorbis(ogg)
o.update(texts)
o['metadata_block_picture'] = [base64.b64encode(p.write()).decode()]
o.save()
)";

// mutagen.File over the listed files: the best of the given passes warm,
// then, after the caller's eviction (the script waits for a line on its
// standard input), one cold pass and the bytes it read.
const char* const kMutagenScript = R"(
import sys, time
import mutagen
files = open(sys.argv[1]).read().split('\n')
def rchar():
    for line in open('/proc/self/io'):
        if line.startswith('rchar:'):
            return int(line.split()[1])
def one_pass():
    tagged = 0
    for f in files:
        m = mutagen.File(f)
        if m is not None and m.tags is not None:
            tagged += 1
    return tagged
best = 1e30
for _ in range(int(sys.argv[2])):
    t = time.perf_counter()
    tagged = one_pass()
    best = min(best, time.perf_counter() - t)
print(best, tagged, flush=True)
sys.stdin.readline()
before = rchar()
one_pass()
print(rchar() - before, flush=True)
)";

int Bench(int fileCount, int seconds)
{
    QTemporaryDir dir;
    const QString base = dir.path();
    std::fprintf(stderr, "making %d s templates...\n", seconds);
    const QString tone = QStringLiteral("sine=frequency=440:sample_rate=44100:duration=%1").arg(seconds);
    const struct {
        const char* name;
        uint16_t format;
        QStringList codec;
    } templates[] = {
        {"t.mp3", FF_MP3, {QStringLiteral("-c:a"), QStringLiteral("libmp3lame"), QStringLiteral("-b:a"), QStringLiteral("128k")}},
        {"t.flac", FF_FLAC, {QStringLiteral("-c:a"), QStringLiteral("flac")}},
        {"t.ogg", FF_OGG, {QStringLiteral("-c:a"), QStringLiteral("libvorbis"), QStringLiteral("-q:a"), QStringLiteral("3")}},
    };
    for (const auto& t : templates) {
        if (!Run(QStringLiteral("ffmpeg"), QStringList{QStringLiteral("-nostdin"), QStringLiteral("-y"), QStringLiteral("-f"),
                                                       QStringLiteral("lavfi"), QStringLiteral("-i"), tone}
                                               + t.codec + QStringList{base + QLatin1Char('/') + QLatin1String(t.name)})) {
            std::fprintf(stderr, "ffmpeg could not make %s\n", t.name);
            return 1;
        }
    }
    const QString cover = base + QStringLiteral("/cover.jpg");
    if (!Run(QStringLiteral("convert"), {QStringLiteral("-size"), QStringLiteral("300x300"),
                                         QStringLiteral("gradient:orange-navy"), QStringLiteral("-quality"),
                                         QStringLiteral("85"), cover})
        || !Run(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromLatin1(kTagScript),
                                                     base + QStringLiteral("/t.mp3"), base + QStringLiteral("/t.flac"),
                                                     base + QStringLiteral("/t.ogg"), cover})) {
        std::fprintf(stderr, "convert or python3-mutagen failed\n");
        return 1;
    }

    std::vector<AudioFile> files;
    QStringList list;
    for (int i = 0; i < fileCount; ++i) {
        const auto& t = templates[i % 3];
        const QString from = base + QLatin1Char('/') + QLatin1String(t.name);
        const QString path = base + QStringLiteral("/%1-").arg(i) + QLatin1String(t.name);
        QFile::copy(from, path);
        files.push_back({path, t.format});
        list << path;
    }
    const QString listFile = base + QStringLiteral("/files.txt");
    QFile out(listFile);
    out.open(QIODevice::WriteOnly);
    out.write(list.join(QLatin1Char('\n')).toUtf8());
    out.close();
    uint64_t sizes = 0;
    for (const AudioFile& f : files)
        sizes += uint64_t(QFileInfo(f.path).size());
    const double n = double(files.size());

    int tagged = 0;
    const uint64_t charsBefore = ReadChars();
    ReadAll(files, 0xFFFFFFFFu);
    const uint64_t oursRead = ReadChars() - charsBefore;
    const double all = Best(3, [&] { tagged = ReadAll(files, 0xFFFFFFFFu); });
    const double texts = Best(3, [&] { ReadAll(files, 0xFFFFFFFFu & ~uint32_t(MI_COVER)); });

    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"), QString::fromLatin1(kMutagenScript), listFile, QStringLiteral("3")});
    python.waitForReadyRead(-1);
    while (!python.canReadLine() && python.waitForReadyRead(-1)) {
    }
    const QList<QByteArray> warm = python.readLine().trimmed().split(' ');
    const double mutagen = warm.value(0).toDouble();
    Evict(files);
    python.write("\n");
    python.closeWriteChannel();
    python.waitForFinished(-1);
    const uint64_t mutagenRead = python.readAllStandardOutput().trimmed().toULongLong();
    const uint64_t mutagenCold = ResidentBytes(files);
    if (mutagen <= 0) {
        std::fprintf(stderr, "python3-mutagen did not run\n");
        return 1;
    }

    Evict(files);
    ReadAll(files, 0xFFFFFFFFu);
    const uint64_t oursCold = ResidentBytes(files);

    std::printf("%d files (MP3, FLAC, Ogg Vorbis), %.0f bytes each on average; %d read with a title\n",
                int(files.size()), double(sizes) / n, tagged);
    std::printf("all fields and the cover: reader %.0f files/s; mutagen.File %.0f files/s; ratio %.2f\n", n / all,
                n / mutagen, mutagen / all);
    std::printf("texts only: reader %.0f files/s; ratio to mutagen.File %.2f\n", n / texts, mutagen / texts);
    std::printf("bytes read per file: reader %.0f; mutagen.File %.0f; ratio %.2f\n", double(oursRead) / n,
                double(mutagenRead) / n, double(oursRead) / double(std::max<uint64_t>(mutagenRead, 1)));
    std::printf("bytes brought in per file from a cold page cache (readahead included): reader %.0f; mutagen.File "
                "%.0f\n",
                double(oursCold) / n, double(mutagenCold) / n);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int files = 1000;
    int seconds = 30;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--files") == 0)
            files = std::max(3, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--seconds") == 0)
            seconds = std::max(1, std::atoi(argv[i + 1]));
    }
    return Bench(files, seconds);
}
