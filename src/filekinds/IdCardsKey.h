#pragma once

#include <QString>
#include <QStringView>

#include <string_view>

// Keys of the card map and of the kind map: ordinal order of the UTF-16 code
// units, with case; a text that begins another sorts first. Views compare
// too, so lookups need no copy of the key.
struct IdCardKeyLess {
    using is_transparent = void;
    bool operator()(QStringView a, QStringView b) const noexcept
    {
        return std::u16string_view(a.utf16(), size_t(a.size())) < std::u16string_view(b.utf16(), size_t(b.size()));
    }
};

// The key under which a text is looked up: a text that begins with "." is
// its own key; otherwise the last "." of the text and what follows, unless a
// "/" or "\" comes after that dot; else empty. Case stays as given: callers
// lower-case extensions themselves.
QStringView IdCardLookupKey(QStringView text) noexcept;
