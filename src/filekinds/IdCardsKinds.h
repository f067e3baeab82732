#pragma once

#include "filekinds/IdCardsKey.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <array>
#include <cstdint>
#include <map>
#include <vector>

// Which extensions receive the generic card of a kind: those the system's
// file classes perceive as image, video, audio, text or document, then the
// program's own list of each kind, which has the last word. An extension
// that its kind's dark list names receives nothing from either.

// Extension ("." and lower case) -> kind 1..5, only while the cards are built.
using TKindMap = std::map<QString, uint8_t, IdCardKeyLess>;

// One file class of the system: an extension and how the system perceives
// its files ("image", "video", "audio", "text", "document", or anything else).
struct TFileClass {
    QString Name;
    QString PerceivedType;
};

// Where the file classes come from: the shared-mime-info database in the
// program (IdCardsFileClasses.h), a list of their own in tests.
class TFileClassSource {
public:
    virtual ~TFileClassSource() = default;
    virtual std::vector<TFileClass> FileClasses() const = 0;
};

// The dark lists of kinds 1..5 (ImageDarkExt at index 0 ... DocDarkExt at 4).
using TDarkTexts = std::array<QByteArray, 5>;

// The dark lists as the settings hold them now.
TDarkTexts DarkTextsFromSettings();

// Enters each extension of the bar-separated `list` with `kind`, unless
// `dark` names it as a whole entry (".tiff|" does not name ".tif").
void AddKindExtensions(TKindMap& kinds, QStringView list, const QByteArray& dark, uint8_t kind);

// Empties `kinds` and fills it from the file classes, then from the program's
// lists of each kind. File classes with a name that is not an extension or a
// perceived type of no kind are skipped.
void ScanPerceivedTypes(TKindMap& kinds, const TFileClassSource& fileClasses, const TDarkTexts& dark);
