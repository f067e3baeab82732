#pragma once

#include "filekinds/IdCardsCard.h"

#include <span>

// The built-in cards, written in this order when the map is built.
struct TBuiltInIdCard {
    const char16_t* Key;
    IdCard Card;
};

// "IMAGE", "VIDEO", "AUDIO", "TEXT", "DOC", "NONE", "FOLDER".
std::span<const TBuiltInIdCard> KindIdCards();

// One card per extension of the program's formats; they replace the kind
// copies that the file classes and the kind lists gave the same extensions.
std::span<const TBuiltInIdCard> ExtensionIdCards();
