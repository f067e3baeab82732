#pragma once

class TScanItem;

// Whether two items hold every same-value criterion that the user switched
// on. Each test reads the criteria and parameters of the scan that owns A's
// pool and answers true when the pair passes; a test with no active
// criterion passes.

// Size, file day, file date-time, name, extension and folder (only while
// bPropertiesCrit is set).
bool TestPropertiesCriteria(const TScanItem& a, const TScanItem& b);

// The information criteria of one media kind.
bool TestImageInfoCriteria(const TScanItem& a, const TScanItem& b);
bool TestVideoInfoCriteria(const TScanItem& a, const TScanItem& b);
bool TestAudioInfoCriteria(const TScanItem& a, const TScanItem& b);
// Those of the kind of A's card; other kinds pass.
bool TestInfoCriteria(const TScanItem& a, const TScanItem& b);

// Camera, shooting day, period and position of images and videos; year and
// tags of audio files; only while the kind's metadata-criteria flag is set.
// Two missing values fail unless the scan regroups empty metadata; a missing
// position never lies near a known one.
bool TestMetadataCriteria(const TScanItem& a, const TScanItem& b);
