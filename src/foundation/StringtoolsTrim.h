#pragma once

// Trimming as the program's texts are trimmed: every character whose code
// is 32 or below (spaces and control characters) goes from both ends; other
// white space, such as U+00A0, stays.

#include <QString>

QString TrimSpacesAndControls(const QString& text);
