#pragma once

// The program's own English texts as the language, for the life of the
// object.

#include "settings/Lang.h"

#include <QTemporaryDir>

#include <memory>

struct EnglishTexts {
    EnglishTexts()
    {
        auto lang = std::make_shared<TLang>(folder.path(), QStringLiteral("<Zentrovo>"));
        lang->SetSource(3);
        SetLang(std::move(lang));
    }
    ~EnglishTexts() { SetLang(nullptr); }
    QTemporaryDir folder;
};
