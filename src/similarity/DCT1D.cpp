/*
 * Computes the DCT-II by repeated halving with precomputed cosines. The constructor checks the
 * length and builds, for each stage, a table of odd-output cosines taken from one shared cosine
 * table, plus input and output buffers. FastDCT folds the input into sums and differences,
 * multiplies the differences by the stage's table to get that stage's odd outputs, and passes the
 * sums down until a length-2 stage gives outputs 0 and N/2.
 */
#include "similarity/DCT1D.h"

#include "foundation/ExceptionEx.h"
#include "foundation/LibGenTrigo.h"
#include "foundation/Logs.h"
#include "similarity/Dct2dMatrix.h"

#include <algorithm>

int32_t IntLog2(int32_t size)
{
    if (size <= 0 || (size & (size - 1)) != 0)
        return -1;
    int32_t e = 0;
    // The loop ends because size passed the power-of-two test; 32 gives 5.
    while ((int32_t(1) << e) != size)
        ++e;
    return e;
}

namespace {

// Refused before anything is sized: a stage count of -1 must never reach an
// allocation.
int32_t checkedLength(int32_t length)
{
    const QString dump = QStringLiteral("Dimension is ") + QString::number(length) + QStringLiteral("!!!");
    if (IntLog2(length) < 0)
        throw MAKE_EXCEPTION_EX(QStringLiteral("Dimension is not power of two!"), LOG_ERROR, dump, -1);
    if (length < 2)
        throw MAKE_EXCEPTION_EX(QStringLiteral("Dimension is below two!"), LOG_ERROR, dump, -1);
    return length;
}

} // namespace

DCT1D::DCT1D(int32_t length)
    : n_(checkedLength(length))
    , stageCount_(IntLog2(n_))
{
    // cos(pi * m / 2N) for m = 0 .. 4N - 1, exactly symmetric.
    const int64_t period = 4 * int64_t(n_);
    const TFastTrigo trigo{int32_t(period)};
    stages_.resize(size_t(stageCount_));
    for (int32_t b = 0; b < stageCount_; ++b) {
        Stage& stage = stages_[size_t(b)];
        const int32_t l = n_ >> b;
        const int32_t half = l / 2;
        stage.Length = l;
        stage.OddRows.resize(size_t(half) * size_t(half));
        for (int32_t j = 0; j < half; ++j) {
            // The index (2j+1)*2^b*(2v+1) is reduced mod 4N to address the shared table. Example:
            // N 32, b 1, j 0, v 1 gives 6, that is cos(6 pi / 64).
            const int64_t row = int64_t(2 * j + 1) << b;
            float* cosines = stage.OddRows.data() + size_t(j) * size_t(half);
            for (int32_t v = 0; v < half; ++v)
                cosines[v] = trigo.CosTable[size_t(row * (2 * v + 1) % period)];
        }
        stage.In.resize(size_t(l));
        stage.Out.resize(size_t(l));
    }
    output_.resize(size_t(n_));
}

void DCT1D::FastDCT(const float* x)
{
    const int32_t n = n_;
    float* v = stages_[0].In.data();
    for (int32_t i = 0; i < n / 2; ++i) {
        // x[i] and x[N-1-i] meet the same cosine in even outputs and opposite cosines in odd
        // outputs. So the sums feed the even half and the differences the odd half.
        v[i] = x[i] + x[n - 1 - i];
        v[n / 2 + i] = x[i] - x[n - 1 - i];
    }
    // The loop stops before the last stage, which needs no table product for its sum. For N 2 the
    // loop never runs and the first fold is used directly as the last stage.
    for (int32_t b = 0; b + 1 < stageCount_; ++b) {
        Stage& stage = stages_[size_t(b)];
        const int32_t l = stage.Length;
        const int32_t half = l / 2;
        const float* in = stage.In.data();
        float* out = stage.Out.data();
        std::fill(stage.Out.begin(), stage.Out.end(), 0.0f);
        for (int32_t j = 0; j < half; ++j) {
            const float* cosines = stage.OddRow(j);
            TExtended sum = 0;
            for (int32_t k = 0; k < half; ++k)
                sum += TExtended(cosines[k]) * TExtended(in[half + k]);
            out[half + j] = float(sum);
            // For N 32, stage 0 fills outputs 1, 3, ..., 31, stage 1 fills 2, 6, ..., 30, stage 2
            // fills 4, 12, 20, 28, stage 3 fills 8 and 24, and the last stage fills 0 and 16, so
            // each output is written exactly once.
            output_[size_t(stage.OutputIndex(j, b))] = out[half + j];
        }
        float* next = stages_[size_t(b) + 1].In.data();
        const int32_t quarter = l / 4;
        for (int32_t j = 0; j < quarter; ++j) {
            next[j] = in[j] + in[half - 1 - j];
            next[quarter + j] = in[j] - in[half - 1 - j];
        }
    }
    // The last stage has length 2: cos 0 = 1 for the sum, cos(pi / 4) for
    // the difference.
    const Stage& last = stages_.back();
    output_[0] = last.In[0];
    output_[size_t(n / 2)] = last.OddRow(0)[0] * last.In[1];
}
