#pragma once

#include <QChar>
#include <QString>

#include <cstdint>

// The captions of the configuration tabs and of the criteria and filters
// pages: the text with the number of items checked on it, padded as the
// theme and the language ask. The pieces are pure; TfMain::
// SetConfigTabCaptions puts them on the tabs at every refresh of the pages.

// " " and the count as one circled digit on systems whose version code is
// above 4095; nothing on older ones.
QString TabCountPart(int32_t count, int32_t osVersionCode);

// `lead` times `leadChar`, the text, the count part, `trail` plain spaces;
// a negative padding counts as none.
QString TabCaption(QChar leadChar, int32_t lead, const QString& text, const QString& countPart, int32_t trail);

// The lead of the criteria and filters pages: plain spaces in the script
// font that draws the others too wide, four-per-em spaces otherwise.
QChar CriteriaTabLeadChar(const QString& fontFamily);
