#pragma once

#include <QString>

#include <cstdint>

// The analysis options whose change makes the cached fingerprints stale:
// the image margin, its mode and the video analysis mode. Each remembers its
// value when it gets the focus (the control's "Tag"); a change asks to clear
// the cache and goes back to the remembered value unless it was cleared.

// The margin an edit's text stands for: 0 for a text that is no number,
// at most 25.
int32_t ImageMarginFromText(const QString& text);
