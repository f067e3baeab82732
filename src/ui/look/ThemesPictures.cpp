#include "ui/look/ThemesPictures.h"

#include "foundation/Logs.h"
#include "platform/OwnFiles.h"
#include "platform/RegularFile.h"
#include "ui/look/Themes.h"
#include "ui/look/ThemeValues.h"
#include "ui/look/ThemesPngx.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>
#include <QWidget>

namespace {

void warnUndecodable(const QString& path)
{
    ZT_LOG(QStringLiteral("Theme picture cannot be decoded, skipped"), LOG_WARNING, path, -1);
}

// 0 read, 1 missing, 2 not a regular file or unreadable (logged). The
// readers get bytes, never a name: opening a FIFO or a device by name
// waits, or reads, for good.
int32_t readThemeFile(const QString& path, QByteArray& bytes)
{
    QString problem;
    switch (platform::readRegularFile(path, kMaxThemePictureBytes, bytes, problem)) {
    case platform::RegularFileRead::Read:
        return 0;
    case platform::RegularFileRead::Missing:
        return 1;
    case platform::RegularFileRead::Refused:
        break;
    }
    ZT_LOG(QStringLiteral("Theme picture unreadable, skipped"), LOG_WARNING, path + QStringLiteral(" | ") + problem,
           -1);
    return 2;
}

// 0 read, 1 missing, 2 not a picture of its kind.
int32_t readPicture(const QString& path, QImage& image, const char* format)
{
    image = QImage();
    QByteArray bytes;
    if (const int32_t read = readThemeFile(path, bytes); read != 0)
        return read;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    if (!reader.read(&image) || image.isNull()) {
        image = QImage();
        warnUndecodable(path);
        return 2;
    }
    return 0;
}

// The .pngx file's picture, or null (missing, or logged).
QImage readPngxPicture(const QString& path)
{
    QByteArray bytes;
    if (readThemeFile(path, bytes) != 0)
        return {};
    const QImage picture = DecodePngxBytes(std::move(bytes));
    if (picture.isNull())
        warnUndecodable(path);
    return picture;
}

template <typename T>
T* control(QWidget* form, const char* name)
{
    return form ? form->findChild<T*>(QLatin1String(name)) : nullptr;
}

void showOn(QLabel* label, const QImage& image)
{
    if (!label)
        return;
    if (image.isNull())
        label->clear();
    else
        label->setPixmap(QPixmap::fromImage(image));
}

void loadImageControl(const QString& path, QWidget* form, std::initializer_list<const char*> names)
{
    QImage image;
    readPicture(path, image, "PNG");
    for (const char* name : names)
        showOn(control<QLabel>(form, name), image);
}

// One guarded step of speed-button glyphs: any file that fails clears every
// glyph of the step.
void loadGlyphs(QWidget* form, const QString& folder, std::initializer_list<std::pair<const char*, const char*>> steps)
{
    QList<std::pair<QAbstractButton*, QImage>> glyphs;
    bool failed = false;
    for (const auto& [file, name] : steps) {
        QImage image;
        if (readPicture(folder + QLatin1String(file), image, "BMP") != 0) {
            failed = true;
            break;
        }
        glyphs.append({control<QAbstractButton>(form, name), image});
    }
    if (failed) {
        for (const auto& [file, name] : steps)
            if (QAbstractButton* button = control<QAbstractButton>(form, name))
                button->setIcon(QIcon());
        return;
    }
    for (const auto& [button, image] : glyphs)
        if (button)
            button->setIcon(QIcon(QPixmap::fromImage(image)));
}

void fillList(TThemeImageList& list, const QString& folder, std::initializer_list<const char*> files)
{
    list.Clear();
    for (const char* file : files)
        AddPngToImageList(list, folder + QLatin1String(file));
}

void setColour(QWidget* widget, TColor colour)
{
    if (!widget)
        return;
    QPalette palette = widget->palette();
    const QColor c(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
    palette.setColor(QPalette::Window, c);
    palette.setColor(QPalette::Base, c);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

QString frameName(int i, const char* extension)
{
    return QStringLiteral("%1.%2").arg(i, 3, 10, QLatin1Char('0')).arg(QLatin1String(extension));
}

void loadAnimation(const QString& themeFolder, TThemeImageList& list)
{
    const QString cellFolder = themeFolder + QStringLiteral("/Scan/ProgressCell/");
    InstallProgressCellLib(cellFolder);
    const QString anim = cellFolder + QStringLiteral("Anim/");
    list.Reset(66, 66, true);
    for (int i = 0;; ++i) {
        const int32_t result = AddPngToImageList(list, anim + frameName(i, "png"));
        if (result == 1)
            break;
    }
    for (int j = 0;; ++j) {
        const QString path = anim + frameName(j, "pngx");
        if (!platform::fileExists(path))
            break;
        // A frame that is no picture is logged and leaves no gap.
        if (const QImage frame = readPngxPicture(path); !frame.isNull())
            list.Add(frame);
    }
}

} // namespace

int32_t AddPngToImageList(TThemeImageList& list, const QString& path)
{
    QImage image;
    const int32_t result = readPicture(path, image, "PNG");
    if (result == 0)
        list.Add(image);
    return result;
}

void LoadThemePicture(const QString& path, QImage& slot)
{
    readPicture(path, slot, nullptr);
}

void LoadImageFile(const QString& path, QLabel* image)
{
    QImage picture;
    readPicture(path, picture, nullptr);
    showOn(image, picture);
}

void ReadPngxStream(const QString& path, QLabel* image)
{
    showOn(image, readPngxPicture(path));
}

void LoadThemePictures(const QString& f, TThemeValues& v, QWidget* form)
{
    ReadPngxStream(f + QStringLiteral("/Common/Ribbon/Ribbon.pngx"), control<QLabel>(form, "imgRibbon"));
    LoadThemePicture(f + QStringLiteral("/Common/imFond.png"), v.FondPicture);
    LoadThemePicture(f + QStringLiteral("/Common/imFondGrey.png"), v.FondGreyPicture);
    if (v.FondGreyPicture.isNull())
        LoadThemePicture(f + QStringLiteral("/Common/imFond.png"), v.FondGreyPicture);
    LoadThemePicture(f + QStringLiteral("/Common/ModeChecked.png"), v.ModeCheckedPicture);
    LoadThemePicture(f + QStringLiteral("/Common/ModeUnchecked.png"), v.ModeUncheckedPicture);
    loadImageControl(f + QStringLiteral("/Common/imScanConfig.png"), form, {"imScanConfig"});
    loadImageControl(f + QStringLiteral("/Common/imXxxLeft.png"), form,
                     {"imScanResultLeft", "imParamsLeft", "imAboutLeft", "imHelpLeft"});
    loadGlyphs(form, f + QStringLiteral("/Common/SelectGP/"),
               {{"Photos.bmp", "sbImages"}, {"Videos.bmp", "sbVideos"}, {"Audios.bmp", "sbAudios"}});
    fillList(v.ilStart, f + QStringLiteral("/Common/Start/"),
             {"0-Disabled.png", "1-RollOver.png", "2-Default.png", "3-Down.png"});
    fillList(v.ilMainTabs, f + QStringLiteral("/Common/MainTabs/"),
             {"0.png", "1.png", "2.png", "3.png", "4.png", "5.png", "6.png", "7.png", "8.png"});
    fillList(v.ilTreeExCheckBox, f + QStringLiteral("/Common/TreeExCheckBox/"),
             {"0.png", "1.png", "2.png", "3.png", "4.png", "5.png", "6.png", "7.png", "8.png", "9.png"});
    setColour(control<QWidget>(form, "pRightRef"), v.ColorCellBack);
    setColour(control<QWidget>(form, "dgScanRef"), v.ColorCellBack);
    loadImageControl(f + QStringLiteral("/Scan/imLeft/imLeft.png"), form, {"imLeftRef"});
    loadImageControl(f + QStringLiteral("/Scan/Progress/0-Normal.png"), form, {"imProgressRef"});
    fillList(v.ilColumn0, f + QStringLiteral("/Scan/ilColumn0/"),
             {"00-GroupId.png", "01-NumFiles.png", "02-VolDupl.png"});
    loadImageControl(f + QStringLiteral("/Scan/Stats/Sheets/imStatsFiles.png"), form, {"imStatsFilesRef"});
    fillList(v.ilStatsTabs, f + QStringLiteral("/Scan/Stats/ilTabs/"),
             {"0-imFiles.png", "1-imHisto.png", "2-imHisto.png", "3-imFolders.png"});
    loadImageControl(f + QStringLiteral("/Scan/Stats/Sheets/imStatsFolders.png"), form, {"imStatsFoldersRef"});
    loadAnimation(f, v.ilProgressCell);
    fillList(v.ilTab, f + QStringLiteral("/Scan/ilTab/"), {"0-Default.png", "1-Selected.png", "2-Rollover.png"});
    fillList(v.ilTabClose, f + QStringLiteral("/Scan/ilTabClose/"),
             {"0-Default.png", "1-Rollover.png", "2-Down.png"});
    fillList(v.ilIconGPNormal, f + QStringLiteral("/Scan/ilIconGP/Normal/"),
             {"0-FileX.png", "1-Image.png", "2-Video.png", "3-Audio.png"});
    fillList(v.ilIconGPSmall, f + QStringLiteral("/Scan/ilIconGP/Small/"),
             {"0-FileX.png", "1-Image.png", "2-Video.png", "3-Audio.png"});
    fillList(v.ilIconCells, f + QStringLiteral("/Scan/IconCells/"), {"0-Anomaly.png"});
    const QString scan = f + QStringLiteral("/Scan/");
    loadGlyphs(form, scan, {{"PauseStop/Pause.bmp", "sbPauseContinueRef"}});
    loadGlyphs(form, scan, {{"PauseStop/Stop.bmp", "sbStopRef"}});
    loadGlyphs(form, scan, {{"ilFilterGP/FilterImage.bmp", "sbFilterFTimageRef"}});
    loadGlyphs(form, scan, {{"ilFilterGP/FiltersVideo.bmp", "sbFilterFTvideoRef"}});
    loadGlyphs(form, scan, {{"ilFilterGP/FiltersAudio.bmp", "sbFilterFTaudioRef"}});
    loadGlyphs(form, scan, {{"ilFilterFileX/FilterFiles.bmp", "sbFilterFilesRef"}});
    loadGlyphs(form, scan, {{"ilFilterFileX/FilterFolders.bmp", "sbFilterFoldersRef"}});
}
