#pragma once

// Scan items over a real cache: the five tables opened in a temporary folder
// as the process's table set, with the test's thread registered with them.

#include "db/DBLiteDesc.h"
#include "db/DBLiteDescRows.h"
#include "db/DBLiteDescTestSupport.h"
#include "db/DBLiteRowLock.h"
#include "foundation/ExceptionEx.h"
#include "model/ScanItemTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace scanitemtest {

class OpenCache {
public:
    OpenCache() : set_(folders_.db(), 7)
    {
        set_.StartOpenDb(0, false);
        opened_ = zt::test::waitForOpening(set_) == DBLiteTableSet::kOpenReady;
        if (!opened_)
            return;
        set_.RegisterThreadOnTables();
        gDBLiteTableSet.store(&set_);
    }
    ~OpenCache()
    {
        gDBLiteTableSet.store(nullptr);
        if (opened_)
            set_.UnregisterThreadOnTables();
    }
    OpenCache(const OpenCache&) = delete;
    OpenCache& operator=(const OpenCache&) = delete;

    bool Opened() const { return opened_; }
    DBLiteTableSet& Set() { return set_; }
    CacheTables Tables() const { return set_.Tables(); }

private:
    zt::test::CacheFolders folders_;
    DBLiteTableSet set_;
    bool opened_ = false;
};

// The scan item fixture with the cache open for each test.
class CacheItemFixture : public ScanItemFixture {
protected:
    void SetUp() override
    {
        ScanItemFixture::SetUp();
        cache = std::make_unique<OpenCache>();
        ASSERT_TRUE(cache->Opened());
    }

    void TearDown() override
    {
        cache.reset();
        ScanItemFixture::TearDown();
    }

    // The stored row of a row id, as a reader sees it.
    DBLiteFileRecord Stored(uint64_t rowId)
    {
        DBLiteFileRecord record;
        EXPECT_EQ(ReadFileRecord(cache->Tables(), rowId, record).RowId, rowId);
        return record;
    }

    // Whether any thread holds the row: taking it from here succeeds only
    // when nobody does.
    bool HeldByAnyone(uint64_t rowId)
    {
        DBLiteTable& table = cache->Tables()[CacheTable::TF];
        if (!LockRow(table, rowId, -1))
            return true;
        UnlockRow(table, rowId);
        return false;
    }

    std::unique_ptr<OpenCache> cache;
};

// The message of the ExceptionEx the call raises; empty when it raises none.
inline QString MessageOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const ExceptionEx& e) {
        return e.Message;
    }
    return {};
}

} // namespace scanitemtest
