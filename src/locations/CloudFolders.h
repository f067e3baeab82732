#pragma once

#include "locations/LocationSources.h"

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// The cloud folders the user can offer to a scan: 13 rows of a name and a
// folder, 12 preset services and one free row, kept in the registry and
// shown in Quick access when their folder is on this machine.

constexpr int32_t CloudRowCount = 13;

struct TCloudDefault {
    int32_t Kind; // the tree's node kind, also the picture of the row's node
    QString Name;
    // The folder the service's Linux client keeps under the home folder,
    // written out; empty for a service without one.
    QString Folder;
};

// The rows' defaults in row order, built from the home folder at each call.
std::array<TCloudDefault, CloudRowCount> DefaultClouds();

// What the user sees and stores for a row.
struct TCloudRowText {
    QString Name;
    QString Folder;
};

// Every "<UserAccount>" of `folder` replaced by the profile's last name.
QString ExpandUserAccount(const QString& folder);

// "<programKey>\Cloud\000" to "...\012".
QString GetCloudRegistryKey(const QString& programKey, int32_t row);

// False, leaving `text` alone, when the row's key does not exist.
bool ReadCloudEntry(const QString& programKey, int32_t row, TCloudRowText& text);
// Throws RegistryError when the key can be neither opened nor written.
void WriteCloudEntry(const QString& programKey, int32_t row, const TCloudRowText& text);

// The stored rows, each row without a key showing its defaults; a row that
// still holds the default folder of earlier versions (a drive letter, or a
// folder under "<UserAccount>") shows today's.
std::vector<TCloudRowText> ReadCloudRows(const QString& programKey);

// Writes every row through `write`, even past a row that fails, so that one
// refused key loses no other row's edits; then rethrows the first failure.
void SaveCloudRowsWith(const std::vector<TCloudRowText>& rows,
                       const std::function<void(int32_t row, const TCloudRowText&)>& write);
void SaveCloudRows(const QString& programKey, const std::vector<TCloudRowText>& rows);

// Whether a mount's label carries the cloud's name: both lower-cased with
// the user's locale and without blanks, and "drive" taken out of the name.
// A name left empty never matches.
bool CloudVolumeNameMatches(const QString& name, const QString& label);

// How folders meet the system's volumes; the defaults read the mount table
// and the volume labels under the system root.
struct TCloudVolumes {
    std::function<bool(const QString& folder)> IsMountPoint;
    std::function<QString(const QString& mountPoint)> Label;
};
TCloudVolumes SystemCloudVolumes();

// The Quick access nodes of the rows, in row order: rows with an empty name
// or folder, whose folder is not absolute or not a folder (links followed),
// or, with the check on, a mount point whose label lacks the name, give
// none.
std::vector<TCloudFolderEntry> CloudNodeEntries(const std::vector<TCloudRowText>& rows, bool checkVolumeName,
                                                const TCloudVolumes& volumes);

// The clouds of the rows that `rows` gives at each build of the tree.
std::unique_ptr<TCloudFolderSource> MakeCloudRowsSource(std::function<std::vector<TCloudRowText>()> rows,
                                                        TCloudVolumes volumes = SystemCloudVolumes());
