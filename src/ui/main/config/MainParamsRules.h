#pragma once

#include "settings/Profiles.h"

#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

// The rules behind the parameters pages' immediate commands, without
// widgets.

// Every control of the parameters pages with its default: a check box
// (0 or 1) or a list (its item) as a number, an edit as a text.
QList<TControlValue> ParamsDefaults(const QString& storageDir);

// The developer page's bit calculator: the memo's lines for A and B
// combined by 0 XOR, 1 AND or 2 OR. Nothing when a number is not
// hexadecimal or has more than 16 digits.
std::optional<QStringList> DebugBitLines(const QString& a, const QString& b, int32_t operation);

// Where the busy panel stands on the configuration page's left panel.
QRect BusyPanelRect(const QSize& leftPanel);

// The cache age typed in its edit; nothing for a text that is not a whole
// number of days, so that the setting keeps its value.
std::optional<int32_t> CacheDaysFromText(const QString& text);
