#pragma once

#include "ui/look/ThemeImageList.h"
#include "ui/look/ThemesKeys.h"
#include "ui/look/ThemesParsers.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <cstdint>

class TIniFile;

enum class TThemeKeyKind : uint8_t { Colour, Font, Box, Pair, Integer, Flag };

#define ZT_THEME_TYPE_Colour TColor
#define ZT_THEME_TYPE_Font TThemeFont
#define ZT_THEME_TYPE_Box TThemeBox
#define ZT_THEME_TYPE_Pair TThemePair
#define ZT_THEME_TYPE_Integer int32_t
#define ZT_THEME_TYPE_Flag bool

// The one record of theme values, each named after its key of Theme.ini,
// with the theme's image lists and pictures. Built before any window and
// overwritten only by LoadTheme; read on the main thread without locks.
struct TThemeValues {
#define ZT_THEME_FIELD(section, kind, name, def) ZT_THEME_TYPE_##kind name{};
    ZT_THEME_KEYS(ZT_THEME_FIELD)
#undef ZT_THEME_FIELD

    TThemeImageList ilStart{140, 47, false};
    TThemeImageList ilMainTabs{24, 24};
    TThemeImageList ilTreeExCheckBox{15, 15};
    TThemeImageList ilStatsTabs{9, 8};
    TThemeImageList ilProgressCell{66, 66};
    TThemeImageList ilColumn0{18, 20};
    TThemeImageList ilIconGPNormal{48, 60};
    TThemeImageList ilIconGPSmall{24, 30};
    TThemeImageList ilTab{200, 40};
    TThemeImageList ilTabClose{18, 18};
    TThemeImageList ilIconCells{16, 16};

    // Null when absent.
    QImage FondPicture;
    QImage FondGreyPicture;
    QImage ModeCheckedPicture;
    QImage ModeUncheckedPicture;
};

// The process-wide record: InitThemeValues makes it at program load,
// DoneThemeValues frees it at the end; ThemeValues() reads it (and makes it
// when nobody has yet).
TThemeValues& ThemeValues();
void InitThemeValues();
void DoneThemeValues();

// One key of Theme.ini, with where its value lives.
struct TThemeKey {
    const char* Section;
    const char* Name;
    TThemeKeyKind Kind;
    const char* DefaultText;
    TColor TThemeValues::*Colour = nullptr;
    TThemeFont TThemeValues::*Font = nullptr;
    TThemeBox TThemeValues::*Box = nullptr;
    TThemePair TThemeValues::*Pair = nullptr;
    int32_t TThemeValues::*Integer = nullptr;
    bool TThemeValues::*Flag = nullptr;
};
// The 119 value keys in reading order (VclStyle, a text, is read first and
// kept by the theme object only).
const QList<TThemeKey>& ThemeKeys();

// Reads every value key of the settings into `values`, in order, and
// returns the VclStyle text. A key that is absent takes its default text. A
// present integer, flag, font spec, box or pair that cannot be read takes
// its key's default and is logged at Warning; the reading goes on.
QString ReadThemeSettings(const TIniFile& ini, TThemeValues& values);

// "Section/Key=value" lines of every value in reading order, VclStyle first:
// what a theme gives, written for comparisons.
QStringList DumpThemeValues(const TThemeValues& values, const QString& vclStyle);
