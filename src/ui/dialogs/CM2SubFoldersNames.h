#pragma once

// The folder names of the distribution into sub-folders: which naming
// criteria a scan offers, the value of each for a group's first visible
// file, and one line per group, relative to the parent folder the user
// chose. QtCore only: the dialog shows what is decided here.
//
// Every value is made safe before it is joined: "/" and NUL take the
// Slash replacement, so a value is never more than one level; then every
// level of every line is checked, "", "." and ".." becoming "{}". A line
// therefore never leaves the parent folder, and no group lands in the
// parent folder itself.

#include <QChar>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

class TGroupItems;
class TScanItem;
struct TScanCriteria;

// The naming criteria by number; the dialog keeps the number in the Tag of
// each criterion's box.
enum eSubFolderCriterion : int32_t {
    sfGroupId = 0,
    sfFileName = 1,
    sfFileExtension = 2,
    sfFilePath = 3,
    sfDay = 4,
    sfPeriod = 5,
    sfFileSize = 6,
    sfAspectRatio = 7,
    sfDimensions = 8,
    sfOrientation = 9,
    sfAngle = 10,
    sfCodec = 11,
    sfDuration = 12,
    sfBitrate = 13,
    sfModel = 14,
    sfMetadataDay = 15,
    sfMetadataPeriod = 16,
    sfGeolocation = 17,
    sfFps = 18,
    sfSampleRate = 19,
    sfTitle = 20,
    sfAlbum = 21,
    sfArtist = 22,
    sfGenre = 23,
    sfComment = 24,
    sfYear = 25,
};

// The criteria the scan compared by, in the order the dialog first lists
// them; Group Id always, first.
std::vector<eSubFolderCriterion> OfferedSubFolderCriteria(const TScanCriteria& criteria);
// The caption of a criterion's box.
QString SubFolderCriterionCaption(eSubFolderCriterion criterion);

// How the values of one group are joined: the prefix, then each value
// between the opening and the closing text, the last character dropped
// when asked. In the nested mode the closing text is the separator.
struct TSubFolderNaming {
    QString Prefix;
    QString Opening;
    QString Closing;
    bool DropLast = false;
    bool Nested = false;
};

// The naming of the one-folder mode by its delimiter (none, one character
// that follows each value, or two that enclose it; a longer one, which only
// an edited settings file can hold, counts as none), or of the nested mode.
TSubFolderNaming SubFolderNaming(bool nested, const QString& prefix, const QString& delimiter);

// What the values read beyond the file.
struct TSubFolderContext {
    // The scan compared codecs by family.
    bool CodecByFamily = false;
    // The user's decimal separator, in positions and frame rates.
    QChar DecimalPoint = u'.';
};

// The value of a criterion for a group's file; `groupNumber` counts from 1.
// Empty where the property is missing or does not apply to the file's kind.
QString SubFolderValue(eSubFolderCriterion criterion, const TScanItem& item, int64_t groupNumber,
                       const TSubFolderContext& context);

// One line per group, in the order of `groups`: the folder of group i,
// relative to the parent folder, its levels joined by "/". `checked` holds
// the checked criteria in list order.
QStringList BuildSubFolderLines(const std::vector<TGroupItems*>& groups,
                                const std::vector<eSubFolderCriterion>& checked, const TSubFolderNaming& naming,
                                const TSubFolderContext& context);

// The shape of a name as the dialog previews it: the prefix, then each
// caption as "<caption>" between the opening and the closing text.
QString SubFolderPreview(const QStringList& checkedCaptions, const TSubFolderNaming& naming);
