#pragma once

#include "ui/look/ThemeImageList.h"

#include <QImage>
#include <QString>

#include <cstdint>

class QLabel;
class QWidget;
struct TThemeValues;

// A theme's picture files. A picture that exists but cannot be decoded, or is
// no regular file that can be read, counts as missing and is logged at
// Warning: a damaged theme never stops the load. The decoders get the bytes
// of regular files only, never a name to open.

// 0 when the picture was appended, 1 when the file is missing, 2 when it is
// no picture or cannot be read (nothing appended either way).
int32_t AddPngToImageList(TThemeImageList& list, const QString& path);
// The slot becomes the file's picture, or null.
void LoadThemePicture(const QString& path, QImage& slot);
// The label shows the file's picture, or nothing.
void LoadImageFile(const QString& path, QLabel* image);
// The label shows the .pngx file's picture, or nothing.
void ReadPngxStream(const QString& path, QLabel* image);

// The pictures of the theme folder, in their fixed order: the theme lists
// and pictures of `values`, and the controls of `form` (the main window)
// found by object name; a control that is not there is skipped. The
// animation frames are the .png ones first, then the .pngx ones.
void LoadThemePictures(const QString& themeFolder, TThemeValues& values, QWidget* form);
