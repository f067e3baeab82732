#pragma once

class TScanItem;

// Whether the item's file is still there: a plain file by the file system
// (links followed), an archive entry by a fresh listing of its archive, a
// device object by opening it. False when the scan no longer lists the
// object's device; raises ExceptionEx "WPD open error" when the device or
// the object does not open.
bool FileExists(const TScanItem& item);
