#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>

namespace zt::test {

// Seeded mutants of real fixtures for parsers: bit flips, truncations,
// changed length fields (2- and 4-byte values of either byte order set to
// edge values) and spliced blocks (a stretch of the file copied over or
// into another place). The same seed always gives the same mutant.
enum class MutationKind { BitFlips, Truncation, LengthField, Splice };

QByteArray Mutate(const QByteArray& original, uint64_t seed, MutationKind* kind = nullptr);

// Hands `count` mutants of `fixture` to `parse`, one after another, seeds
// baseSeed, baseSeed + 1, ... A failing expectation is reported with the
// seed; a crash (a sanitizer report, a fatal signal) prints the fixture and
// the seed before the process ends. Setting ZENTROVO_MUTANT_SEED runs that
// one seed alone, to replay a failure.
void RunMutants(const QString& fixtureName, const QByteArray& fixture, int count, uint64_t baseSeed,
                const std::function<void(const uint8_t* data, size_t size)>& parse);

} // namespace zt::test
