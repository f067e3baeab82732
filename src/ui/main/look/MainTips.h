#pragma once

#include <QString>

#include <cstdint>
#include <optional>

// The tips the main window shows now and then, by the kind the tip message
// carries: the text in the tips' markup and the picture beside it.
struct TMainTip {
    QString Text;
    int32_t Picture = -1;
};

// None for a kind without a tip (3, and anything above 5).
std::optional<TMainTip> MainTipOfKind(int32_t kind);
