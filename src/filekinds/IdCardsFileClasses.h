#pragma once

#include "filekinds/IdCardsKinds.h"

#include <QString>
#include <QStringList>

// The system's file classes from the shared-mime-info database: every suffix
// that a MIME type claims, in suffix order, perceived by the type that the
// database gives a file of that suffix.
class TMimeFileClasses : public TFileClassSource {
public:
    std::vector<TFileClass> FileClasses() const override;
};

// The suffixes of every MIME type's own suffix list, in type order.
QStringList MimeTypeSuffixes();

// One file class per suffix (repeats and case variants counted once, as the
// card keys compare), in suffix order, perceived by the type that the
// database gives a file of that suffix.
std::vector<TFileClass> FileClassesOfSuffixes(const QStringList& suffixes);

// How a MIME type is perceived: "image", "video", "audio", "text",
// "document" (PDF and office documents), or empty.
QString PerceivedTypeOfMimeName(const QString& mimeName);
