#include "app/model/keywords.h"

#include "app/model/record_io.h"

namespace app::model {

CRATELOOM_MODEL_DEFINE_RECORD(Keywords)
CRATELOOM_MODEL_DEFINE_RECORD(VoiceKeywords)
CRATELOOM_MODEL_DEFINE_RECORD(MultiPadKeywords)
CRATELOOM_MODEL_DEFINE_RECORD(SongKeywords)

}  // namespace app::model
