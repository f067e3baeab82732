#include "locations/DiskViewRows.h"

#include "foundation/LibGenDateTexts.h"
#include "foundation/LibGenSizes.h"
#include "platform/FileFacts.h"

#include <algorithm>

QString FileRowSizeText(int64_t size)
{
    return FormatByteSize(size, 0, QStringLiteral(" ")) + u'B';
}

std::vector<TFileRow> FileListRows(const QStringList& list, int32_t dateFormatIndex)
{
    std::vector<TFileRow> rows;
    rows.reserve(size_t(list.size()));
    for (const QString& path : list) {
        TFileRow row;
        row.Name = path;
        platform::FileFacts facts;
        if (platform::readFileFacts(path, facts, true) == 0) {
            row.SizeText = FileRowSizeText(facts.size);
            row.DateText = FileTimeText(facts.lastWriteTime, nullptr, nullptr, dateFormatIndex);
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

void NormalizeFileList(QStringList& list)
{
    std::sort(list.begin(), list.end(), [](const QString& a, const QString& b) {
        const int folded = QString::compare(a, b, Qt::CaseInsensitive);
        return folded != 0 ? folded < 0 : QString::compare(a, b, Qt::CaseSensitive) < 0;
    });
    list.erase(std::unique(list.begin(), list.end()), list.end());
}
