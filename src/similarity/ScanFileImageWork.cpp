/*
 * Builds one worker's image work and its FFmpeg wrapper.
 */
#include "similarity/ScanFileImageWork.h"

#include "decode/AVcodec.h"
#include "decode/BitmapEx.h"
#include "engine/ScanParams.h"
#include "foundation/ExceptionEx.h"
#include "platform/PngImage.h"

// Sampler is declared after Hasher, so the hasher it is built on already exists when it is
// constructed.
TScanFileImageWork::TScanFileImageWork(const ScanParams& params, int32_t variantCount,
                                       std::pmr::memory_resource* heap, const std::atomic<bool>* terminated)
    : Params(&params),
      VariantCount(variantCount),
      Heap(heap),
      Terminated(terminated),
      Sampler(Hasher, params.ImageMargin100Value, params.ImageMargin100Mode)
{
}

TScanFileImageWork::~TScanFileImageWork() = default;

bool TScanFileImageWork::CreateAVcodec()
{
    // A wrapper that throws ExceptionEx while being set up leaves Avcodec null and answers false.
    try {
        Avcodec = std::make_unique<TAVcodec>(Terminated, &Sampler);
        return true;
    } catch (const ExceptionEx&) {
        Avcodec.reset();
        return false;
    }
}
