#pragma once

// The walks over a portable device's objects, all built on one enumeration
// of an object's children in batches of ten:
// - EnumerateObjectContent lists the folders and files right under one
//   object, for the location tree;
// - EnumerateAllContent walks a device folder for a scan, on its
//   identification thread: each file goes to the thread as a file found in
//   a folder would, with progress, pause after a batch and stop after an
//   object; in fast mode it builds the duplicate-folders tree as it goes;
// - DetermineWpdObject resolves a device path to the object it names, and
//   DetermineWpdFile a listed file's path to its file object.

#include "engine/PrepareGroupPoolThread.h"
#include "model/ScanItemRefs.h"

#include <QString>

#include <memory>
#include <vector>

class TWpdDevice;
class TWpdObject;

using TWpdObjects = std::vector<std::unique_ptr<TWpdObject>>;

// Appends the open object of every folder child to `folders` and of every
// file child to `files` (either may be null); `path` becomes each object's
// usPath. The listed objects hold the device lock until the caller frees
// them.
void EnumerateObjectContent(TWpdDevice& device, const QString& parentId, const QString& path, TWpdObjects* folders,
                            TWpdObjects* files);

// The scan walk of the device folder `record` names, from its object
// `startId` ("DEVICE" for the root).
void EnumerateAllContent(TWpdDevice& device, TDevicePathsTh& thread, const QString& startId,
                         const TPathToScan& record);

// The object at the device path `path` ("#Phone/DCIM/a.jpg"): its id, and
// its folder path inside the device ("DCIM"). A file matches only as the
// path's last component. Cleared when nothing matches.
TWpdItemRef& DetermineWpdObject(TWpdItemRef& result, TWpdDevice& device, const QString& path);

// The file object at the device path `path` of a file the user listed: its
// find record, as the scan walk fills it, and its reference for the scan
// item. False when no file object has that path (a folder is no file).
bool DetermineWpdFile(TWpdDevice& device, const QString& path, TFileEntry& entry, TWpdObjectInfo& object);

// `name` cut to at most `units` UTF-16 units, never inside a surrogate pair.
QString CutAtCodePoint(const QString& name, qsizetype units);
