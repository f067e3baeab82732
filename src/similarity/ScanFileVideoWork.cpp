#include "similarity/ScanFileVideoWork.h"

#include "decode/AVcodec.h"
#include "foundation/ExceptionEx.h"
#include "similarity/Videohash.h"

TScanFileVideoWork::TScanFileVideoWork(const ScanParams& params, const std::atomic<bool>* terminated,
                                       TCrashFiles* crashFiles)
    : Params(&params),
      Terminated(terminated),
      CrashFiles(crashFiles)
{
}

TScanFileVideoWork::~TScanFileVideoWork() = default;

bool TScanFileVideoWork::CreateAVcodec()
{
    try {
        Avcodec = std::make_unique<TAVcodec>(Terminated);
        Avcodec->VideoHash = std::make_unique<TVideoHasher>();
        return true;
    } catch (const ExceptionEx&) {
        Avcodec.reset();
        return false;
    }
}
