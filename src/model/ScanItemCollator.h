#pragma once

#include <QCollatorSortKey>
#include <QString>

// Names and extensions of files compare in the user's default locale with
// letter case ignored, through sort keys made once per text.

// The sort key of the text in the user's locale, case ignored. Keys are made
// from case-folded texts, since in the C locale the collator would otherwise
// keep the case it is told to ignore. Each thread uses a collator of its own.
QCollatorSortKey UserSortKey(const QString& text);
