#include "app/model/pack_records.h"

#include "app/model/record_io.h"

namespace app::model {

CRATELOOM_MODEL_DEFINE_RECORD(PackMetaData)
CRATELOOM_MODEL_DEFINE_RECORD(PackDetailMetaData)
CRATELOOM_MODEL_DEFINE_RECORD(PackItem)

}  // namespace app::model
