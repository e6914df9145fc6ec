#include "app/model/responses.h"

#include "app/model/record_io.h"

namespace app::model {

CRATELOOM_MODEL_DEFINE_RECORD(StyleResponse)
CRATELOOM_MODEL_DEFINE_RECORD(VoiceResponse)
CRATELOOM_MODEL_DEFINE_RECORD(MultiPadResponse)
CRATELOOM_MODEL_DEFINE_RECORD(SongResponse)
CRATELOOM_MODEL_DEFINE_RECORD(StyleInfoResponse)
CRATELOOM_MODEL_DEFINE_RECORD(VoiceInfoResponse)
CRATELOOM_MODEL_DEFINE_RECORD(MultiPadInfoResponse)
CRATELOOM_MODEL_DEFINE_RECORD(SongInfoResponse)
CRATELOOM_MODEL_DEFINE_RECORD(PackInfoResponse)
CRATELOOM_MODEL_DEFINE_RECORD(ArticleTitleResponse)
CRATELOOM_MODEL_DEFINE_RECORD(ArticleDetailResponse)

}  // namespace app::model
