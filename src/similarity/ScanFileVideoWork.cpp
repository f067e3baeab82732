/*
 * Holds one worker's decoding state. MakeAVcodec throws when the media libraries are absent, and
 * CreateAVcodec turns that exception into a false result.
 */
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

void TScanFileVideoWork::MakeAVcodec()
{
    Avcodec = std::make_unique<TAVcodec>(Terminated);
    Avcodec->VideoHash = std::make_unique<TVideoHasher>();
}

bool TScanFileVideoWork::CreateAVcodec()
{
    try {
        MakeAVcodec();
        return true;
    } catch (const ExceptionEx&) {
        // Drops any wrapper that was partly made, so Avcodec is null whenever false is returned.
        Avcodec.reset();
        return false;
    }
}
