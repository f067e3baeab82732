#include "similarity/ScanFileImageDecode.h"

#include "foundation/ExceptionEx.h"
#include "foundation/Logs.h"

void File2Hash(TScanFileImageWork&, TScanItem&)
{
    throw MAKE_EXCEPTION_EX(QStringLiteral("No decoder for fingerprints yet"), LOG_ERROR, QString(), -1);
}
