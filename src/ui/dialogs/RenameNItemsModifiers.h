#pragma once

// The four modifier forms a tag may carry after its name, found in the
// tag's inner text exactly as these PCRE expressions find them, tried in
// this order, the first that matches giving the tag its only modifier:
//
//   substring     .+\(([0-9]+), *([0-9]+)\)
//   replace       .+\("(.+)", *"(.*)"\)
//   delete        .+\("(.+)"\)
//   left padding  .+\(([0-9]+), *"(.)"\)
//
// They are matched by hand, in time linear in the text: a pattern is typed
// or pasted by the user and may be a mebibyte long, where the expressions
// backtrack. As in the expressions, "." stops at a line feed and the match
// is not anchored: text after the closing parenthesis is ignored.

#include <QString>
#include <QStringView>

enum class TModifierForm { None, Substring, Replace, Delete, Padding };

struct TModifierMatch {
    TModifierForm Form = TModifierForm::None;
    // The two captures (the second is empty for delete).
    QString First;
    QString Second;
};

TModifierMatch MatchTagModifier(QStringView inner);
