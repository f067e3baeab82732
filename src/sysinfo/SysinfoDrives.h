#pragma once

#include <QStringList>

// The roots that stand for the machine's drive letters, in the order of the
// mount table: every mounted volume, network mounts included, but no kernel
// file system (proc, sysfs, cgroup, ...), no mount hidden by a later one on
// the same place and no second mount of the same folder of the same file
// system; then "/dev/<name>" for each optical drive without a mounted disc.
QStringList GetLogicalDriveRoots();
