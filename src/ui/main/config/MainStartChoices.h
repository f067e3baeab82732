#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

// The thread-count choices: "0" (as many threads as processors), then 1 up
// to the smaller of the processor count and the settings' ceiling.
QStringList ThreadCountChoices(int32_t logicalProcessors, int32_t maxThreads);

// The log's detail text of the user-forced similarities: one
// "Key<0000>:<name>" line per stored name, or "Empty list".
QString ForceSimilarityLogText(const QStringList& valueNames);
