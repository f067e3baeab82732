#include "db/DBLiteSettings.h"

std::atomic<int64_t> DBLiteMaxFileSize{kDBLiteMaxFileSizeDefault};
