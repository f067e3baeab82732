#include "db/DBLiteLog.h"
#include "db/DBLiteSettings.h"
#include "db/DBLiteTable.h"

#include "platform/FileFacts.h"
#include "platform/OwnFiles.h"

#include <QDateTime>

#include <cmath>
#include <cstdlib>

QString DBLiteTable::TableFilePath() const
{
    const QString separator = folder_.endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/");
    return folder_ + separator + shortName_ + QStringLiteral(".dbl");
}

bool DBLiteTable::TableFileExists() const
{
    platform::FileFacts facts;
    if (platform::readFileFacts(fileMap_->Path(), facts, true) != 0 || facts.isDirectory)
        return false;
    return facts.size != 0;
}

bool DBLiteTable::DeleteObject()
{
    platform::FileFacts entry;
    const bool found = platform::readFileFacts(fileMap_->Path(), entry, false) == 0;
    // A link in the table's place goes, never what it names: the table is
    // made anew as a file of its own.
    if (found && entry.isSymlink) {
        const uint32_t code = platform::MappedFile::remove(fileMap_->Path());
        if (code != 0)
            DBLITE_LOG(QStringLiteral("DbLite Failed! Cannot delete DBLite file!"), LOG_ERROR, QString::number(code), -1);
        return code == 0;
    }
    // A folder, a FIFO or a device in the table's place is no table and may
    // hold someone's files: it is renamed out of the way, never emptied, so
    // that the table can be made anew.
    if (found && !entry.isRegular) {
        const QString aside = fileMap_->Path() + QStringLiteral(".not-a-table-")
            + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
        const uint32_t code = platform::renameOwnFileOver(fileMap_->Path(), aside);
        DBLITE_LOG(code == 0 ? QStringLiteral("DbLite: an entry that is no table file was set aside")
                             : QStringLiteral("DbLite Failed! Cannot set aside an entry that is no table file!"),
                   code == 0 ? LOG_WARNING : LOG_ERROR, fileMap_->Path() + QStringLiteral(" -> ") + aside,
                   int32_t(code));
        return code == 0;
    }
    if (!TableFileExists())
        return true;
    const uint32_t code = platform::MappedFile::remove(fileMap_->Path());
    if (code == 0)
        return true;
    DBLITE_LOG(QStringLiteral("DbLite Failed! Cannot delete DBLite file!"), LOG_ERROR, QString::number(code), -1);
    return false;
}

int32_t DBLiteExtendId(int64_t size, int64_t base)
{
    if (size == 0)
        return 0;
    if (size < base)
        return 1;
    // Rounded to single precision first, so that a size on the series (1.5^k
    // times the base) gives k + 1 and not k + 2 through a last-bit error.
    const auto steps = float((std::log(double(size)) - std::log(double(base))) / std::log(1.5) + 1.0);
    return int32_t(std::ceil(steps));
}

int64_t DBLiteTable::NextFileSize() const
{
    const int64_t base = 1000 * int64_t(std::abs(maxRowSize_));
    return int64_t(std::pow(1.5, DBLiteExtendId(fileMap_->MappingSize(), base)) * double(base));
}

void DBLiteTable::ExtendFile()
{
    const int64_t base = 1000 * int64_t(std::abs(maxRowSize_));
    const int64_t previous = fileMap_->MappingSize();
    DBLITE_LOG(QStringLiteral("Extending table Begin"), LOG_INFO,
               QStringLiteral("Table=%1.  Prev file size=%2 bytes.  PrevExtendId=%3")
                   .arg(shortName_)
                   .arg(previous)
                   .arg(DBLiteExtendId(previous, base)),
               -1);
    int64_t size = NextFileSize();
    const int64_t ceiling = DBLiteMaxFileSize.load(std::memory_order_relaxed);
    if (size > ceiling) {
        if (previous >= ceiling) {
            const QString detail = QStringLiteral("Table=%1.  File size=%2 bytes.  Limit=%3 bytes.")
                                       .arg(shortName_)
                                       .arg(previous)
                                       .arg(ceiling);
            DBLITE_LOG(QStringLiteral("DBlite error: Table file size limit reached."), LOG_ERROR, detail, -1);
            throw DBLITE_EXCEPTION(QStringLiteral("DBlite error: Table file size limit reached."), detail, -1);
        }
        size = ceiling;
    }
    fileMap_->GrowTableMap(size);
    DBLITE_LOG(QStringLiteral("Extending table End"), LOG_INFO,
               QStringLiteral("Table=%1.  New file size=%2 bytes.  NewExtendId=%3")
                   .arg(shortName_)
                   .arg(fileMap_->MappingSize())
                   .arg(DBLiteExtendId(fileMap_->MappingSize(), base)),
               -1);
}

uint64_t DBLiteTable::DataEndOffset()
{
    const uint64_t lastRow = Header().LastRowId();
    if (lastRow == 0)
        return firstRowOffset_;
    return lastRow + dblite::RowHeader(fileMap_->RowAddress(lastRow)).Extent();
}
